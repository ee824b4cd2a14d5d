#include "win32/uSystemLibrary.h"
#include "base/CodePage.h"

std::string SystemDirectory() {
    wchar_t buffer[MAX_PATH];
    UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();
    std::string dir = Utf8Text(buffer, n);
    if (dir.back() != '\\') dir += '\\';
    return dir;
}

HMODULE LoadSystemLibrary(const char* name) {
    std::string dir = SystemDirectory();
    if (dir.empty() || !name || !*name) return nullptr;
    // The altered search path makes the library's own imports come from its directory too.
    return LoadLibraryExW(WideText(dir + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
