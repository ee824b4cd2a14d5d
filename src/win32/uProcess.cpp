/*
 * Starts programs and shell verbs and shows message boxes. Each function converts its UTF-8
 * arguments to UTF-16 and calls the wide API. ExecuteCommand maps CreateProcessW's outcome onto
 * WinExec's return values, and ShellExecuteText passes on ShellExecuteW's.
 */
#include "win32/uProcess.h"
#include "base/CodePage.h"
#include "win32/uHandle.h"
#include <shellapi.h>

std::string CommandLineText() { return Utf8Text(GetCommandLineW()); }

unsigned ExecuteCommand(const std::string& commandLine, int show) {
    std::wstring line = WideText(commandLine);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(show);
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into its command line, so it gets the writable copy in `line` and
    // not a literal.
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        const DWORD error = GetLastError();
        // Any other failure reads as 0, WinExec's answer for lack of resources.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_BAD_FORMAT ? error : 0;
    }
    // The handles go to THandle objects at once, and nothing waits for the process.
    THandle process(info.hProcess), thread(info.hThread);
    // 33 is the smallest value above WinExec's success threshold of 31.
    return 33;
}

int ShellExecuteText(HWND owner, const char* verb, const std::string& file, const std::string& parameters, int show) {
    const std::wstring v = WideText(verb ? verb : ""), f = WideText(file), p = WideText(parameters);
    // Empty parameters are passed as null, and a null verb as null, which asks for the default
    // verb.
    return static_cast<int>(reinterpret_cast<INT_PTR>(ShellExecuteW(
        owner, verb ? v.c_str() : nullptr, f.c_str(), parameters.empty() ? nullptr : p.c_str(), nullptr, show)));
}

bool ShellExecuteWait(const char* verb, const std::string& file, const std::string& parameters, ULONG mask,
                      HANDLE* process) {
    const std::wstring v = WideText(verb ? verb : ""), f = WideText(file), p = WideText(parameters);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_FLAG_DDEWAIT | mask;
    info.lpVerb = verb ? v.c_str() : nullptr;
    info.lpFile = f.c_str();
    // Unlike ShellExecuteText, empty parameters go as an empty string here.
    info.lpParameters = p.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) return false;
    // ShellExecuteExW fills hProcess only when the mask holds SEE_MASK_NOCLOSEPROCESS, so
    // otherwise the caller receives null.
    if (process) *process = info.hProcess;
    return true;
}

int MessageBoxText(HWND owner, const std::string& text, const std::string& caption, UINT style) {
    return MessageBoxW(owner, WideText(text).c_str(), WideText(caption).c_str(), style);
}
