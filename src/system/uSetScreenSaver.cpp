/*
 * Reads, sets, saves, restores and clears the user's SCRNSAVE.EXE setting. On the NT platform it
 * lives in "Control Panel\Desktop" of the current user or of another account's hive, reached
 * through OpenDesktopKey. On other platforms it lives in the [boot] section of SYSTEM.INI. Each
 * writer judges success by reading the setting back through GetScreenSaver. SaveScreenSaver keeps
 * the registry value's raw type and bytes for RestoreScreenSaver.
 */
#include "system/uSetScreenSaver.h"
#include "base/Classes.h"
#include "base/CodePage.h"
#include "startup/uSecurityUtils.h"
#include "win32/uWindowsVersion.h"
#include "system/uPathUtils.h"

namespace {
const char DesktopKey[] = "Control Panel\\Desktop";
const char ValueName[] = "SCRNSAVE.EXE";
const wchar_t IniSection[] = L"boot", IniValueName[] = L"SCRNSAVE.EXE";

// An expansion that fails gives an empty path, and the INI branches then do nothing.
std::string SystemIniPath() { return Trim(ExpandEnvironment("%windir%\\SYSTEM.INI", MAX_PATH)); }
}  // namespace

TRegKey OpenDesktopKey(const std::string& accountName, REGSAM access) {
    TRegKey key;
    if (accountName.empty()) {
        key.Open(HKEY_CURRENT_USER, DesktopKey, access);
    } else {
        // An empty domain is passed, so the account is looked up by name alone.
        std::string sid = GetAccountSidString(std::string(), accountName);
        // A failed lookup leaves a path that begins with "\" and opens nothing.
        key.Open(HKEY_USERS, sid + "\\" + DesktopKey, access);
    }
    return key;
}

std::string GetScreenSaver(const std::string& accountName) {
    return GetScreenSaver(accountName, WindowsVersion().Platform);
}

std::string GetScreenSaver(const std::string& accountName, DWORD platformId) {
    if (platformId == VER_PLATFORM_WIN32_NT) {
        TRegKey key = OpenDesktopKey(accountName, KEY_QUERY_VALUE);
        std::string text;
        // Any failed read gives an empty text.
        if (!key.QueryText(ValueName, 255, text)) return std::string();
        return Trim(text);
    }
    std::string ini = SystemIniPath();
    if (ini.empty()) return std::string();
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD n = GetPrivateProfileStringW(IniSection, IniValueName, L"", buffer, MAX_PATH + 1, WideText(ini).c_str());
    return Utf8Text(buffer, n < MAX_PATH + 1 ? n : 0);
}

bool SetScreenSaver(const std::string& path, const std::string& accountName) {
    return SetScreenSaver(path, accountName, WindowsVersion().Platform);
}

bool SetScreenSaver(const std::string& path, const std::string& accountName, DWORD platformId) {
    if (path.empty() || !FileExists(path)) return false;
    // The short form is what is stored and compared; ShortPathName gives the path unchanged when
    // it cannot shorten it.
    const std::string shortPath = ShortPathName(path);
    if (platformId == VER_PLATFORM_WIN32_NT) {
        TRegKey key = OpenDesktopKey(accountName, KEY_WRITE);
        key.SetText(ValueName, shortPath, true);
    } else {
        std::string ini = SystemIniPath();
        if (!ini.empty()) {
            WritePrivateProfileStringW(IniSection, IniValueName, WideText(shortPath).c_str(), WideText(ini).c_str());
            // Marks the screensaver as active, writes that to the profile and announces the
            // change.
            SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, 1, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
        }
    }
    return GetScreenSaver(accountName, platformId) == shortPath;
}

TSavedScreenSaver SaveScreenSaver(const std::string& accountName) {
    TSavedScreenSaver saved;
    const DWORD platform = WindowsVersion().Platform;
    if (platform == VER_PLATFORM_WIN32_NT) {
        // Present is ReadRaw's result, and Type and Bytes keep the value as stored, so restoring
        // brings back its type too.
        saved.Present = OpenDesktopKey(accountName, KEY_QUERY_VALUE).ReadRaw(ValueName, saved.Type, saved.Bytes);
    } else {
        saved.Text = GetScreenSaver(accountName, platform);
        // An empty INI entry counts as no setting.
        saved.Present = !saved.Text.empty();
    }
    return saved;
}

bool RestoreScreenSaver(const std::string& accountName, const TSavedScreenSaver& saved) {
    const DWORD platform = WindowsVersion().Platform;
    // A setting that was absent is removed rather than written empty.
    if (!saved.Present) return ClearScreenSaver(accountName, platform);
    if (platform == VER_PLATFORM_WIN32_NT)
        return OpenDesktopKey(accountName, KEY_SET_VALUE).WriteRaw(ValueName, saved.Type, saved.Bytes);
    const std::string ini = SystemIniPath();
    return !ini.empty() &&
           WritePrivateProfileStringW(IniSection, IniValueName, WideText(saved.Text).c_str(), WideText(ini).c_str());
}

bool ClearScreenSaver(const std::string& accountName, DWORD platformId) {
    if (platformId == VER_PLATFORM_WIN32_NT) {
        TRegKey key = OpenDesktopKey(accountName, KEY_SET_VALUE);
        key.DeleteValue(ValueName);
    } else {
        std::string ini = SystemIniPath();
        // A null value removes the entry from the section.
        if (!ini.empty()) WritePrivateProfileStringW(IniSection, IniValueName, nullptr, WideText(ini).c_str());
    }
    return GetScreenSaver(accountName, platformId).empty();
}
