/*
 * Turns a Windows error code into the system's message for it, followed by the number.
 */
#include "win32/uSystemError.h"
#include "base/CodePage.h"

std::string SystemErrorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string result = text ? Utf8Text(text, n) : std::string();
    if (text) LocalFree(text);
    while (!result.empty() && static_cast<unsigned char>(result.back()) <= ' ') result.pop_back();
    return (result.empty() ? "" : result + " ") + "(code " + std::to_string(code) + ")";
}
