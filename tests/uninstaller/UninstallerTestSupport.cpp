/*
 * Helpers for the uninstaller tests that drive real processes, windows and system state. TProcess
 * starts a program, optionally under a given token, and kills it on destruction if it is still
 * running. WaitForBox and WaitForNextBox poll for visible dialog windows by caption; BoxText and
 * Press read their text and click their buttons. PendingRemovals and ForgetPendingRemovals both go
 * through ReadPending to read the PendingFileRenameOperations multi-string under Session Manager.
 * In that value an empty target marks a file to be deleted at reboot.
 */
#include "UninstallerTestSupport.h"
#include "base/CodePage.h"
#include <tlhelp32.h>

namespace uninstaller_test {

namespace {
const char SessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
const char PendingValue[] = "PendingFileRenameOperations";

std::vector<std::string> ReadPending() {
    TRegKey key;
    std::vector<std::string> list;
    if (!key.Open(HKEY_LOCAL_MACHINE, SessionManager, KEY_QUERY_VALUE)) return list;
    // 1 << 19 wide characters is 1 MiB of bytes; a larger value makes QueryValue fail and yields
    // an empty list.
    std::vector<wchar_t> buffer(1 << 19);
    DWORD size = static_cast<DWORD>(buffer.size() * 2), type = 0;
    if (!key.QueryValue(PendingValue, type, buffer.data(), size)) return list;
    // Walks the NUL-separated strings within the size / 2 characters returned. For example, "a",
    // "", "b", "", followed by the closing empty string, gives 5 items.
    for (size_t p = 0; p < size / 2;) {
        const std::wstring item(&buffer[p]);
        p += item.size() + 1;
        list.push_back(Utf8Text(item));
    }
    // A trailing empty string ends the list; pairs are (source, target).
    if (list.size() % 2) list.pop_back();
    return list;
}
}  // namespace

TProcess::TProcess(const std::string& exe, const std::string& arguments, HANDLE token) {
    // The program path is quoted so paths with blanks stay a single argument.
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // The command line is passed as a writable buffer, since CreateProcess may modify it.
    BOOL ok = token ? CreateProcessAsUserA(token, exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                                           nullptr, &startup, &FInfo)
                    : CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                     &startup, &FInfo);
    // Zeroing the process information on failure makes Wait and the destructor see no process.
    if (!ok) FInfo = {};
}

TProcess::~TProcess() {
    if (!FInfo.hProcess) return;
    // Only a process that is still running is terminated, with NoExitCode as its exit code.
    if (WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(FInfo.hProcess, NoExitCode);
    CloseHandle(FInfo.hProcess);
    CloseHandle(FInfo.hThread);
}

DWORD TProcess::Wait(DWORD ms) {
    DWORD code = NoExitCode;
    // Returns NoExitCode when there is no process or the wait times out.
    if (FInfo.hProcess && WaitForSingleObject(FInfo.hProcess, ms) == WAIT_OBJECT_0) GetExitCodeProcess(FInfo.hProcess, &code);
    return code;
}

DWORD RunProgram(const std::string& exe, const std::string& arguments, HANDLE token) {
    TProcess process(exe, arguments, token);
    return process.Wait();
}

HWND WaitForBox(const std::string& caption, DWORD ms) {
    // Polls every 50 ms, so the real wait is ms rounded up to a multiple of 50. "#32770" is the
    // system dialog class that message boxes use.
    for (DWORD waited = 0; waited < ms; waited += 50) {
        HWND box = FindWindowA("#32770", caption.c_str());
        if (box && IsWindowVisible(box)) return box;
        Sleep(50);
    }
    return nullptr;
}

HWND WaitForNextBox(const std::string& caption, HWND previous) {
    // Allows up to 600 polls, skipping the box already seen, so a second box with the same caption
    // can be told from the first.
    for (int i = 0; i < 600; ++i) {
        HWND box = WaitForBox(caption, 50);
        if (box && box != previous) return box;
    }
    return nullptr;
}

std::string BoxText(HWND box) {
    char text[2048] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the message box's static text
    return text;
}

void Press(HWND box, int id) {
    // Posting rather than sending keeps the caller from blocking while the box handles the click.
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

int ProcessCount(const std::string& exeName) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    // -1 means the process list could not be read, which is distinct from a count of 0.
    if (snapshot == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (lstrcmpiW(entry.szExeFile, std::wstring(exeName.begin(), exeName.end()).c_str()) == 0) ++count;  // ASCII names
    CloseHandle(snapshot);
    return count;
}

// Returns the linked token duplicated as a primary token usable with CreateProcessAsUser, or
// nullptr when any step fails or there is no linked token. The caller owns the handle.
HANDLE LimitedToken() {
    HANDLE own = nullptr, primary = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, &own)) return nullptr;
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    if (GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size)) {
        DuplicateTokenEx(linked.LinkedToken, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &primary);
        CloseHandle(linked.LinkedToken);
    }
    CloseHandle(own);
    return primary;
}

std::vector<std::string> PendingRemovals() {
    std::vector<std::string> pairs = ReadPending(), removals;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        if (pairs[i + 1].empty()) removals.push_back(pairs[i].compare(0, 4, "\\??\\") == 0 ? pairs[i].substr(4) : pairs[i]);
    return removals;
}

void ForgetPendingRemovals(const std::string& containing) {
    std::vector<std::string> pairs = ReadPending();
    std::string kept;
    for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
        if (pairs[i].find(containing) != std::string::npos) {
            std::string path = pairs[i].substr(pairs[i].compare(0, 4, "\\??\\") == 0 ? 4 : 0);
            // The path may be a file or a directory, so deleting the file is tried first.
            if (!DeleteFileA(path.c_str())) RemoveDirectoryA(path.c_str());
            continue;
        }
        // Each kept pair is rebuilt with its NUL separators, in its original order.
        kept += pairs[i] + '\0' + pairs[i + 1] + '\0';
    }
    TRegKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, SessionManager, KEY_SET_VALUE)) return;
    // With nothing kept, the value is deleted instead of being written empty.
    if (kept.empty()) {
        key.DeleteValue(PendingValue);
        return;
    }
    // The extra NUL closes the multi-string list.
    kept += '\0';
    const std::wstring wide = WideText(kept);
    RegSetValueExW(key.Handle(), WideText(PendingValue).c_str(), 0, REG_MULTI_SZ,
                   reinterpret_cast<const BYTE*>(wide.data()), static_cast<DWORD>(wide.size() * 2));
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string TempDirectory() {
    char buffer[MAX_PATH];
    DWORD n = GetTempPathA(sizeof buffer, buffer);
    // n is the length GetTempPathA returned; 0 on failure gives an empty string.
    return std::string(buffer, n);
}

}  // namespace uninstaller_test
