/*
 * Compares dotted version texts piece by piece as numbers. It also reads a file's product version
 * through version.dll bound at run time, finds the command registered for a file extension and
 * expands environment variables. GetFileVersionText's four-part result is in the form
 * CompareVersions reads.
 */
#include "system/uUtils.h"
#include "base/CodePage.h"
#include "win32/uSystemLibrary.h"
#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

// ---- versions ----

namespace {
// A decimal integer with an optional sign; anything else, or a value out of range, is 0.
long long VersionPiece(const std::vector<std::string>& pieces, size_t i) {
    // A piece past the end counts as 0, so 1.2 equals 1.2.0.0.
    if (i >= pieces.size()) return 0;
    const std::string& s = pieces[i];
    size_t p = 0;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    // An empty piece or a lone sign gives 0.
    if (p == s.size()) return 0;
    long long value = 0;
    for (; p < s.size(); ++p) {
        if (s[p] < '0' || s[p] > '9') return 0;
        value = value * 10 + (s[p] - '0');
        // Example: 2147483648 passes INT_MAX and gives 0, as does 1a.
        if (value > INT_MAX) return 0;
    }
    return negative ? -value : value;
}
}  // namespace

int CompareVersions(const std::string& a, const std::string& b) {
    std::vector<std::string> pa, pb;
    SplitText(pa, a, ".");
    SplitText(pb, b, ".");
    size_t n = pa.size() > pb.size() ? pa.size() : pb.size();
    for (size_t i = 0; i < n; ++i) {
        // Pieces compare as numbers, not text: 10.0 against 9.9.9 gives 1.
        long long x = VersionPiece(pa, i), y = VersionPiece(pb, i);
        if (y < x) return 1;
        if (x < y) return -1;
    }
    return 0;
}

bool VersionAtLeast(const std::string& a, const std::string& b) { return CompareVersions(a, b) >= 0; }

std::string GetFileVersionText(const std::string& fileName) {
    // Bound at run time from the system directory: a version.dll beside the installer must not load.
    TSystemLibrary version("version.dll");
    using TSize = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
    using TInfo = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
    using TQuery = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
    auto getSize = version.Proc<TSize>("GetFileVersionInfoSizeW");
    auto getInfo = version.Proc<TInfo>("GetFileVersionInfoW");
    auto query = version.Proc<TQuery>("VerQueryValueW");
    if (!getSize || !getInfo || !query) return std::string();

    DWORD handle = 0;
    const std::wstring file = WideText(fileName);
    DWORD size = getSize(file.c_str(), &handle);
    // A size of 0 means the file has no version resource or could not be read.
    if (size < 1) return std::string();
    std::unique_ptr<char[]> block(new char[size]);
    if (!getInfo(file.c_str(), 0, size, block.get())) return std::string();
    void* fixed = nullptr;
    UINT length = 0;
    if (!query(block.get(), L"\\", &fixed, &length) || !fixed || length < sizeof(VS_FIXEDFILEINFO))
        return std::string();
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    if (info->dwSignature != 0xFEEF04BD) return std::string();
    // The product version, not the file version: dwProductVersionMS 0x000A0002 and
    // dwProductVersionLS 0x00030004 give 10.2.3.4.
    return std::to_string(HIWORD(info->dwProductVersionMS)) + "." + std::to_string(LOWORD(info->dwProductVersionMS)) +
           "." + std::to_string(HIWORD(info->dwProductVersionLS)) + "." +
           std::to_string(LOWORD(info->dwProductVersionLS));
}

// ---- shell ----

std::string GetAssociatedCommand(const std::string& extension) {
    std::string ext = extension;
    // htm becomes .htm; a text with a dot anywhere is kept.
    if (ext.find('.') == std::string::npos) ext.insert(0, ".");
    std::string typeName = ReadRegDefault(HKEY_CLASSES_ROOT, ext);
    if (typeName.empty()) return std::string();  // no type: no "\shell\open\command" under the root
    std::string command = ReadRegDefault(HKEY_CLASSES_ROOT, typeName + "\\shell\\open\\command");
    if (command.empty()) return std::string();
    // Only a quoted command has its options cut: "C:\App\a.exe" -url "%1" is cut at the first " -"
    // and loses its quotes, leaving C:\App\a.exe. An unquoted command such as notepad.exe %1 keeps
    // everything but %1 and apostrophes.
    if (command.find('"') != std::string::npos) {
        size_t p = command.find(" -");
        if (p != std::string::npos) command.erase(p);
        p = command.find(" /");
        if (p != std::string::npos) command.erase(p);
        command = StringReplaceAll(command, "\"", "");
    }
    command = Trim(StringReplaceAll(StringReplaceAll(command, "%1", ""), "'", ""));
    if (command.empty()) return std::string();  // a command of placeholders alone names no program
    return QuoteStr(command, '"');
}

std::string ExpandEnvironment(const std::string& text, DWORD bufferSize) {
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[bufferSize]);
    DWORD n = ExpandEnvironmentStringsW(WideText(text).c_str(), buffer.get(), bufferSize);
    // bufferSize counts wide characters; a result above it is the size the text would need.
    if (n == 0 || n > bufferSize) return std::string();  // failed, or did not fit
    // The text ends at its terminator: the count is not the same on every system.
    const wchar_t* end = std::find(buffer.get(), buffer.get() + bufferSize, L'\0');
    // A buffer without a terminator gives an empty text.
    if (end == buffer.get() + bufferSize) return std::string();
    return Utf8Text(buffer.get(), static_cast<size_t>(end - buffer.get()));
}
