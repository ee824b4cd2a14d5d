/*
 * Removes the uninstaller's own file, which cannot be deleted while it runs. RemoveSelf copies the
 * program into a new folder under the temporary directory and starts the copy with /Cleanup, an
 * inheritable handle to this process and the original's path; the copy and its folder are
 * scheduled for deletion at restart, and if copying or starting fails the original is scheduled
 * instead. FinishSelfRemoval, run by the copy, waits for the original to end, checks it is still
 * an uninstaller with the same identifier, and retries deleting it before falling back to restart.
 */
#include "uninstaller/uSelfRemoval.h"
#include "base/FileOps.h"
#include "base/CodePage.h"
#include "startup/uSecurityUtils.h"
#include "win32/uHandle.h"
#include <windows.h>

namespace {
constexpr DWORD OriginalWaitMs = 60000;
constexpr int DeleteAttempts = 200;  // 20 seconds
constexpr DWORD DeleteRetryMs = 100;

void RemoveAtRestart(const std::string& path) { MoveFileExW(WideText(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT); }

std::string TempDirectory() {
    wchar_t buffer[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, buffer);
    // 0 is failure and a value above MAX_PATH is the size the path would need; either way the
    // empty result makes RemoveSelf fall back to removal at restart.
    if (n == 0 || n > MAX_PATH) return "";
    std::string dir = Utf8Text(buffer, n);
    if (dir.back() != '\\') dir += '\\';
    return dir;
}

std::string MakePrivateFolder(const std::string& parent) {
    if (parent.empty()) return "";
    // Up to 16 names from the process id, e.g. ~ksu1234.0 to ~ksu1234.15, tried in turn until one
    // is created.
    for (DWORD i = 0; i < 16; ++i) {
        std::string folder = parent + "~ksu" + std::to_string(GetCurrentProcessId()) + "." + std::to_string(i);
        if (CreatePrivateDirectory(folder)) return folder;
    }
    return "";
}

bool StartCopy(const std::string& copy, const std::string& original, const std::string& workingDir) {
    // The copy inherits this handle and waits on it; it holds its own once started.
    THandle self;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), self.Receive(), SYNCHRONIZE,
                         TRUE, 0))
        return false;
    std::wstring commandLine = WideText("\"" + copy + "\" /Cleanup " +
                              std::to_string(reinterpret_cast<uintptr_t>(self.Get())) + " \"" + original + "\"");
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Handles are inherited (TRUE) so the copy receives self; the temporary directory becomes its
    // working directory, away from the installation's.
    bool started = CreateProcessW(WideText(copy).c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                  WideText(workingDir).c_str(), &startup, &process) != FALSE;
    THandle thread(process.hThread), child(process.hProcess);
    return started;
}
}  // namespace

void RemoveSelf(const std::string& self) {
    const std::string temp = TempDirectory();
    const std::string folder = MakePrivateFolder(temp);
    const std::string copy = folder + "\\" + self.substr(self.find_last_of("\\/:") + 1);
    if (!folder.empty() && CopyFileW(WideText(self).c_str(), WideText(copy).c_str(), FALSE) && StartCopy(copy, self, temp)) {
        RemoveAtRestart(copy);
        RemoveAtRestart(folder);  // after its file: the operations run in order
        return;
    }
    if (!folder.empty()) {
        DeleteFileW(WideText(copy).c_str());
        RemoveDirectoryW(WideText(folder).c_str());
    }
    RemoveAtRestart(self);
}

int FinishSelfRemoval(uintptr_t waitHandle, const std::string& original, const std::string& self) {
    // The original's handle, inherited: closed only when the wait shows it is one.
    HANDLE first = reinterpret_cast<HANDLE>(waitHandle);
    // A timeout closes the handle too; only WAIT_FAILED, or 0 from a missing or unparsable number,
    // leaves it alone.
    if (first && WaitForSingleObject(first, OriginalWaitMs) != WAIT_FAILED) THandle(first).Close();
    TInstallation installation;
    const std::string guid = ReadGuid(self);
    // Exits 0 in every case; the original is deleted only when its name and identifier match this
    // copy's.
    if (!InstallationFromPath(original, installation) || guid.empty() || ReadGuid(original) != guid) return 0;
    for (int i = 0; i < DeleteAttempts; ++i) {
        if (RemoveIfPresent(original)) return 0;
        Sleep(DeleteRetryMs);
    }
    RemoveAtRestart(original);
    return 0;
}
