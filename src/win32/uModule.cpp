/*
 * Gives Windows module and resource queries UTF-8 results: the module's path and directory, a
 * title made from the executable's name, string-table text and RCDATA bytes. Each wide API result
 * passes through Utf8Text. ModuleDirectory and ApplicationTitle both start from ModuleFileName, so
 * a failed path lookup leaves them empty.
 */
#include "win32/uModule.h"
#include "base/CodePage.h"

std::string ModuleFileName(HMODULE module) {
    // Long paths do exist: grow the buffer until the name fits.
    std::wstring path(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the full buffer size when it cuts the name, so only n < size
    // proves it fit. The buffer goes 260, 520, … 16640, 33280, and a name cut even at 33280 gives
    // up with an empty string.
    for (;;) {
        DWORD n = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (n == 0) return std::string();
        if (n < path.size()) return Utf8Text(path.data(), n);
        if (path.size() >= 32768) return std::string();
        path.resize(path.size() * 2);
    }
}

std::string ModuleDirectory() {
    std::string path = ModuleFileName();
    size_t cut = path.find_last_of("\\/");
    // The separator is kept: "C:\App\setup.exe" gives "C:\App\". A path without one, the empty
    // failure result included, gives an empty string.
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string TitleFromExeName(const std::string& exePath) {
    // The colon also strips a drive prefix: "C:setup.exe" gives "setup.exe".
    size_t slash = exePath.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? exePath : exePath.substr(slash + 1);
    size_t dot = name.rfind('.');
    // Only the last extension goes: "my.saver.exe" becomes "my.saver".
    if (dot != std::string::npos) name.erase(dot);
    std::wstring wide = WideText(name);
    if (wide.empty()) return name;
    // The first character is one UTF-16 unit or, when it starts with a high surrogate, two, so a
    // pair is never split. "SETUP" becomes "Setup".
    size_t rest = IS_HIGH_SURROGATE(wide[0]) && wide.size() > 1 ? 2 : 1;
    if (wide.size() > rest) CharLowerBuffW(&wide[rest], static_cast<DWORD>(wide.size() - rest));
    return Utf8Text(wide);
}

std::string ApplicationTitle() { return TitleFromExeName(ModuleFileName()); }

std::string LoadResourceString(unsigned id, HMODULE module) {
    // The table's own text, not a copy cut to a buffer.
    const wchar_t* text = nullptr;
    // With a buffer length of 0, LoadStringW stores a pointer into the loaded resource itself and
    // returns its length in characters. That text need not end in a NUL, so the count is passed
    // on.
    int n = LoadStringW(module ? module : GetModuleHandleW(nullptr), id, reinterpret_cast<LPWSTR>(&text), 0);
    if (n <= 0 || !text) return std::string();
    return Utf8Text(text, static_cast<size_t>(n));
}

bool FindModuleResource(const char* name, const void*& data, size_t& size) {
    HINSTANCE module = GetModuleHandleA(nullptr);
    HRSRC resource = FindResourceA(module, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    data = loaded ? LockResource(loaded) : nullptr;
    size = data ? SizeofResource(module, resource) : 0;
    return data != nullptr;
}
