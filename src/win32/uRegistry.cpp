/*
 * Wraps registry keys in TRegKey, which holds one open HKEY and closes it on Close, on
 * reassignment and on destruction. The free functions build on it. Each opens a TRegKey for one
 * call, so the key is closed before they return. The path helpers split "key\value" with
 * SplitRegPath and then read or write text. Reads cap text at RegTextBufferSize characters and
 * trim it, and writes create missing keys.
 */
#include "win32/uRegistry.h"
#include "base/CodePage.h"
#include "base/StrUtils.h"
#include <algorithm>
#include <memory>

TRegKey& TRegKey::operator=(TRegKey&& other) noexcept {
    if (this != &other) {
        // The key held now is closed before the other's is taken, so it is not leaked. The
        // self-check keeps self-assignment from closing the key it would keep.
        Close();
        FKey = other.FKey;
        other.FKey = nullptr;
    }
    return *this;
}

bool TRegKey::Open(HKEY root, const std::string& subKey, REGSAM access) {
    // Any key held before is closed first, so a failed Open leaves the object closed and not on
    // its previous key.
    Close();
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, WideText(subKey).c_str(), 0, access, &key) != ERROR_SUCCESS) return false;
    FKey = key;
    return true;
}

bool TRegKey::Create(HKEY root, const std::string& subKey, REGSAM access) {
    Close();
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, WideText(subKey).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    FKey = key;
    return true;
}

void TRegKey::Close() {
    if (FKey) {
        RegCloseKey(FKey);
        FKey = nullptr;
    }
}

bool TRegKey::QueryValue(const std::string& name, DWORD& type, void* buffer, DWORD& size) const {
    if (!FKey) return false;
    return RegQueryValueExW(FKey, WideText(name).c_str(), nullptr, &type, static_cast<BYTE*>(buffer), &size) ==
           ERROR_SUCCESS;
}

bool TRegKey::QueryText(const std::string& name, DWORD bufferSize, std::string& text) const {
    text.clear();
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[bufferSize]);
    // The registry counts in bytes: 255 characters give 510.
    DWORD size = bufferSize * sizeof(wchar_t);
    DWORD type = REG_SZ;
    if (!QueryValue(name, type, buffer.get(), size)) return false;
    // A value longer than the buffer makes the query fail, so only a fitting size arrives here.
    // For example, "Stars" stored with its NUL is 12 bytes, so 6 characters, and the scan below
    // stops at 5.
    size = std::min<DWORD>(size, bufferSize * sizeof(wchar_t)) / sizeof(wchar_t);  // never beyond the buffer
    size_t length = 0;
    while (length < size && buffer[length] != L'\0') ++length;
    text = Utf8Text(buffer.get(), length);
    return true;
}

bool TRegKey::SetText(const std::string& name, const std::string& text, bool countNul) const {
    if (!FKey) return false;
    const std::wstring wide = WideText(text);
    // "abc" is written as 8 bytes with countNul and as 6 bytes without.
    DWORD count = static_cast<DWORD>((wide.size() + (countNul ? 1 : 0)) * sizeof(wchar_t));
    return RegSetValueExW(FKey, WideText(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                          count) == ERROR_SUCCESS;
}

bool TRegKey::ReadRaw(const std::string& name, DWORD& type, std::string& bytes) const {
    bytes.clear();
    if (!FKey) return false;
    const std::wstring wide = WideText(name);
    for (;;) {
        // The first pass has an empty buffer and passes null data, so the call only reports the
        // size. For a 12-byte value it returns success with size 12, the buffer is resized to 12,
        // and the second pass reads it.
        DWORD size = static_cast<DWORD>(bytes.size());
        const LONG result = RegQueryValueExW(FKey, wide.c_str(), nullptr, &type,
                                             bytes.empty() ? nullptr : reinterpret_cast<BYTE*>(&bytes[0]), &size);
        // Success with a nonzero size on an empty buffer is only the size query, not the data. An
        // empty value (size 0) ends on the first pass.
        if (result == ERROR_SUCCESS && (size <= bytes.size() || (bytes.empty() && size == 0))) {
            bytes.resize(size);
            return true;
        }
        if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return false;
        bytes.resize(size);  // the value may have grown meanwhile: ask again
    }
}

bool TRegKey::WriteRaw(const std::string& name, DWORD type, const std::string& bytes) const {
    return FKey && RegSetValueExW(FKey, WideText(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                  static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
}

bool TRegKey::SetDWord(const std::string& name, DWORD value) const {
    return FKey && RegSetValueExW(FKey, WideText(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                  sizeof value) == ERROR_SUCCESS;
}

bool TRegKey::DeleteValue(const std::string& name) const {
    return FKey && RegDeleteValueW(FKey, WideText(name).c_str()) == ERROR_SUCCESS;
}

bool DeleteRegTree(HKEY root, const std::string& subKey) {
    // An empty subKey would make RegDeleteKeyW act on root itself.
    if (subKey.empty()) return false;  // never the root itself
    {
        // The inner scope closes this key before RegDeleteKeyW below deletes it.
        TRegKey key;
        // A key that cannot be opened counts as already gone.
        if (!key.Open(root, subKey, KEY_READ | KEY_WRITE)) return true;  // nothing there
        // Children first; the index stays 0 because each deletion shifts the rest down.
        wchar_t name[256];
        for (;;) {
            DWORD length = sizeof name / sizeof name[0];
            // The loop ends at ERROR_NO_MORE_ITEMS or any other error. If children are left,
            // RegDeleteKeyW then fails and the result is false.
            if (RegEnumKeyExW(key.Handle(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            // Each child is deleted by its full path from root, recursing to the deepest key
            // first. The first failure stops the whole deletion.
            if (!DeleteRegTree(root, subKey + "\\" + Utf8Text(name, length))) return false;
        }
    }
    return RegDeleteKeyW(root, WideText(subKey).c_str()) == ERROR_SUCCESS;
}

// ---- by path ----

namespace {
// The character limit for the path-based text reads; longer values make the read fail and return
// empty.
constexpr DWORD RegTextBufferSize = 255;
}

void SplitRegPath(const std::string& path, std::string& key, std::string& valueName) {
    // The split is at the last backslash: "Software\App\Name" gives key "Software\App" and value
    // "Name". Without one, the key is empty (root itself) and the whole path is the value name.
    size_t p = path.rfind('\\');
    if (p == std::string::npos) {
        key.clear();
        valueName = path;
    } else {
        key = path.substr(0, p);
        valueName = path.substr(p + 1);
    }
    // A leading backslash is dropped: "\Software\App" becomes "Software\App".
    if (!key.empty() && key[0] == '\\') key.erase(0, 1);
}

bool ReadRegValue(HKEY root, const std::string& key, const std::string& valueName, DWORD& valueType,
                  void* buffer, DWORD& bufferSize) {
    TRegKey k;
    if (!k.Open(root, key, KEY_QUERY_VALUE)) return false;
    return k.QueryValue(valueName, valueType, buffer, bufferSize);
}

std::string ReadRegString(HKEY root, const std::string& key, const std::string& valueName) {
    TRegKey k;
    std::string text;
    // A missing key, a missing value and a failed read all give the same empty string.
    if (!k.Open(root, key, KEY_QUERY_VALUE) || !k.QueryText(valueName, RegTextBufferSize, text)) return std::string();
    return Trim(text);
}

std::string ReadRegDefault(HKEY root, const std::string& key) {
    // The default value has the empty name. A trailing "\" is removed first, so "Software\App\"
    // reads the key "Software\App".
    return ReadRegString(root, RemoveTrailingChar(key, "\\"), std::string());
}

std::string ReadRegValueByPath(HKEY root, const std::string& path) {
    std::string key, name;
    SplitRegPath(path, key, name);
    return ReadRegString(root, key, name);
}

void WriteRegString(HKEY root, const std::string& key, const std::string& valueName, const std::string& text) {
    TRegKey k;
    // Create makes the key and any missing parents. A failure to create or write is not reported.
    if (k.Create(root, key, KEY_ALL_ACCESS)) k.SetText(valueName, text, false);
}

void WriteRegValueByPath(HKEY root, const std::string& path, const std::string& text) {
    std::string key, name;
    SplitRegPath(path, key, name);
    WriteRegString(root, key, name, text);
}
