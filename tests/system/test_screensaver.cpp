/*
 * Tests the screensaver setting functions SetScreenSaver, GetScreenSaver, ClearScreenSaver and
 * OpenDesktopKey against the live registry and a SYSTEM.INI file. They cover the current user, a
 * named account under HKEY_USERS and the VER_PLATFORM_WIN32_WINDOWS branch. The ScreenSaver
 * fixture makes a temporary folder and a .scr file whose names contain spaces, so the file has an
 * 8.3 short path that differs from its long one. Stored values are compared with ShortPathName of
 * that file. Each test constructs a TSavedValue on every registry value before changing it.
 * TEnvironmentOverride points windir at a temporary directory so the 95-family branch works on a
 * test SYSTEM.INI.
 */
#include "SystemTestSupport.h"
#include "startup/uSecurityUtils.h"
#include "system/uPathUtils.h"
#include "system/uSetScreenSaver.h"
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// Subkey path relative to a user hive; it is used both under HKEY_CURRENT_USER and under
// HKEY_USERS followed by a SID.
const char Desktop[] = "Control Panel\\Desktop";

struct ScreenSaver : ::testing::Test {
    TempDir Dir;
    std::string Scr;
    void SetUp() override {
        // The spaces in the folder and file names force a short name that differs from the long
        // one; the first test asserts this.
        std::filesystem::create_directories(Dir.Path() / "Screen Savers Folder");
        Scr = WindowsPath(Dir.File("Screen Savers Folder/Kestrin Demo Saver.scr"));
        // The file must exist, because SetScreenSaver rejects a missing path, as
        // UnknownAccountOrMissingFileWritesNothing shows.
        WriteFile(Scr, ToBytes("MZ"));
    }
};

// Gives the account name, or an empty string when GetCurrentUserAccount fails; the domain is
// dropped.
std::string CurrentAccount() {
    std::string domain, account;
    return GetCurrentUserAccount(domain, account) ? account : std::string();
}

// Sets an environment variable for the process and puts the old value back afterwards.
class TEnvironmentOverride {
public:
    TEnvironmentOverride(const char* name, const std::string& value) : FName(name) {
        char buffer[MAX_PATH];
        DWORD n = GetEnvironmentVariableA(name, buffer, MAX_PATH);
        // Only a value of 1 to MAX_PATH-1 characters counts as present. In any other case FHad
        // stays false, and the destructor passes nullptr, which removes the variable.
        FHad = n > 0 && n < MAX_PATH;
        if (FHad) FOld.assign(buffer, n);
        SetEnvironmentVariableA(name, value.c_str());
    }
    ~TEnvironmentOverride() { SetEnvironmentVariableA(FName, FHad ? FOld.c_str() : nullptr); }
private:
    // Holds the caller's pointer, not a copy, so the name must outlive the object; the tests pass
    // string literals.
    const char* FName;
    bool FHad = false;
    std::string FOld;
};
}  // namespace

TEST_F(ScreenSaver, CurrentUserGetsTheShortPathWithItsTerminator) {
    TSavedValue saved(HKEY_CURRENT_USER, Desktop, "SCRNSAVE.EXE");
    ASSERT_TRUE(SetScreenSaver(Scr, "", VER_PLATFORM_WIN32_NT));
    const std::string shortPath = ShortPathName(Scr);
    EXPECT_NE(shortPath, Scr);
    EXPECT_EQ(GetScreenSaver("", VER_PLATFORM_WIN32_NT), shortPath);
    // Stored as REG_SZ in UTF-16 whose byte count includes the NUL.
    TRegKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, Desktop, KEY_QUERY_VALUE));
    char buffer[300];
    DWORD size = sizeof buffer, type = 0;
    ASSERT_TRUE(key.QueryValue("SCRNSAVE.EXE", type, buffer, size));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The byte count covers the UTF-16 characters plus the terminator: a 40-character short path
    // gives (40 + 1) * 2 = 82 bytes.
    EXPECT_EQ(size, (shortPath.size() + 1) * 2);
}

TEST_F(ScreenSaver, NamedAccountWritesBelowHkeyUsersUnderItsSid) {
    std::string account = CurrentAccount();
    ASSERT_FALSE(account.empty());
    std::string sid = GetAccountSidString("", account);
    // rfind with position 0 only matches at the start, so this checks that the text begins with
    // "S-1-".
    ASSERT_EQ(sid.rfind("S-1-", 0), 0u) << sid;
    TRegKey hive;
    // The account is logged on, so its hive is loaded below HKEY_USERS.
    ASSERT_TRUE(hive.Open(HKEY_USERS, sid + "\\" + Desktop, KEY_QUERY_VALUE)) << "no hive loaded for " << sid;
    hive.Close();
    TSavedValue saved(HKEY_USERS, sid + "\\" + Desktop, "SCRNSAVE.EXE");
    ASSERT_TRUE(SetScreenSaver(Scr, account, VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(ReadRegString(HKEY_USERS, sid + "\\" + Desktop, "SCRNSAVE.EXE"), ShortPathName(Scr));
    EXPECT_EQ(GetScreenSaver(account, VER_PLATFORM_WIN32_NT), ShortPathName(Scr));
}

TEST_F(ScreenSaver, UnknownAccountOrMissingFileWritesNothing) {
    TSavedValue saved(HKEY_CURRENT_USER, Desktop, "SCRNSAVE.EXE");
    // 22 bytes is "before.scr" (10 characters) plus its terminator, times 2.
    WriteRawValue(HKEY_CURRENT_USER, Desktop, "SCRNSAVE.EXE", REG_SZ, L"before.scr", 22);
    EXPECT_FALSE(OpenDesktopKey("no-such-account-kestrin", KEY_QUERY_VALUE).IsOpen());
    EXPECT_FALSE(SetScreenSaver(Scr, "no-such-account-kestrin", VER_PLATFORM_WIN32_NT));
    EXPECT_FALSE(SetScreenSaver(WindowsPath(Dir.File("missing.scr")), "", VER_PLATFORM_WIN32_NT));
    // A directory path is rejected as well as a missing file; the value written above must survive
    // all three failures.
    EXPECT_FALSE(SetScreenSaver(WindowsPath(NativePath(Dir.Path())), "", VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(GetScreenSaver("", VER_PLATFORM_WIN32_NT), "before.scr");
}

TEST_F(ScreenSaver, StoredValueWithoutTerminatorOrTooLong) {
    TSavedValue saved(HKEY_CURRENT_USER, Desktop, "SCRNSAVE.EXE");
    // 16 bytes is exactly the 8 characters with no terminator; the reader must still return all of
    // them.
    WriteRawValue(HKEY_CURRENT_USER, Desktop, "SCRNSAVE.EXE", REG_SZ, L"C:\\X.SCR", 16);
    EXPECT_EQ(GetScreenSaver("", VER_PLATFORM_WIN32_NT), "C:\\X.SCR");
    WriteRawValue(HKEY_CURRENT_USER, Desktop, "SCRNSAVE.EXE", REG_SZ, L"", 0);
    EXPECT_EQ(GetScreenSaver("", VER_PLATFORM_WIN32_NT), "");
    std::wstring tooLong(300, L'x');
    // 301 * 2 bytes is 300 characters plus terminator; a value too long to read comes back empty,
    // not cut short.
    WriteRawValue(HKEY_CURRENT_USER, Desktop, "SCRNSAVE.EXE", REG_SZ, tooLong.c_str(), 301 * 2);
    EXPECT_EQ(GetScreenSaver("", VER_PLATFORM_WIN32_NT), "");
}

TEST_F(ScreenSaver, NinetyFiveFamilyWritesSystemIni) {
    TSavedValue saved(HKEY_CURRENT_USER, Desktop, "SCRNSAVE.EXE");
    // 26 bytes is "registry.scr" (12 characters) plus terminator; it is checked at the end to show
    // that the INI branch left the registry alone.
    WriteRawValue(HKEY_CURRENT_USER, Desktop, "SCRNSAVE.EXE", REG_SZ, L"registry.scr", 26);
    TempDir windir;
    std::string ini = WindowsPath(windir.File("SYSTEM.INI"));
    // The INI file has other keys in [boot] and another section, so the test can check that only
    // SCRNSAVE.EXE is added.
    WriteFile(ini, ToBytes("[boot]\r\nshell=Explorer.exe\r\n[386Enh]\r\nwoafont=dosapp.fon\r\n"));
    TEnvironmentOverride env("windir", WindowsPath(NativePath(windir.Path())));

    // Switches the screensaver off first, so the later check that it is active proves
    // SetScreenSaver turned it on.
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, 0, nullptr, 0);
    // On the 95 family the account argument plays no part; any text is accepted.
    ASSERT_TRUE(SetScreenSaver(Scr, "ignored account", VER_PLATFORM_WIN32_WINDOWS));
    char value[MAX_PATH] = {};
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "", value, MAX_PATH, ini.c_str());
    EXPECT_EQ(std::string(value), ShortPathName(Scr));
    GetPrivateProfileStringA("boot", "shell", "", value, MAX_PATH, ini.c_str());
    EXPECT_EQ(std::string(value), "Explorer.exe");
    EXPECT_EQ(GetScreenSaver("", VER_PLATFORM_WIN32_WINDOWS), ShortPathName(Scr));
    // The screensaver was switched on; the registry branch was not touched.
    BOOL active = FALSE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0));
    EXPECT_TRUE(active);
    EXPECT_EQ(GetScreenSaver("", VER_PLATFORM_WIN32_NT), "registry.scr");
}

TEST_F(ScreenSaver, ClearingRemovesOnlyTheSetting) {
    TSavedValue saved(HKEY_CURRENT_USER, Desktop, "SCRNSAVE.EXE");
    TSavedValue timeout(HKEY_CURRENT_USER, Desktop, "ScreenSaveTimeOut");
    // 8 bytes is "600" plus terminator; the timeout must survive both clears below.
    WriteRawValue(HKEY_CURRENT_USER, Desktop, "ScreenSaveTimeOut", REG_SZ, L"600", 8);
    ASSERT_TRUE(SetScreenSaver(Scr, CurrentAccount(), VER_PLATFORM_WIN32_NT));
    EXPECT_TRUE(ClearScreenSaver(CurrentAccount(), VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(GetScreenSaver("", VER_PLATFORM_WIN32_NT), "");
    // Clearing a setting that is already absent still reports success.
    EXPECT_TRUE(ClearScreenSaver("", VER_PLATFORM_WIN32_NT)) << "nothing set is nothing left";
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, Desktop, "ScreenSaveTimeOut"), "600");
    // An account whose hive cannot be found leaves the current user's setting alone.
    ASSERT_TRUE(SetScreenSaver(Scr, "", VER_PLATFORM_WIN32_NT));
    // The result is not checked; only the current user's value is asserted unchanged afterwards.
    ClearScreenSaver("no-such-account-kestrin", VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(GetScreenSaver("", VER_PLATFORM_WIN32_NT), ShortPathName(Scr));
}

TEST_F(ScreenSaver, ClearingOnTheNinetyFiveFamilyEditsSystemIni) {
    TempDir windir;
    std::string ini = WindowsPath(windir.File("SYSTEM.INI"));
    WriteFile(ini, ToBytes("[boot]\r\nshell=Explorer.exe\r\nSCRNSAVE.EXE=C:\\WINDOWS\\OLD.SCR\r\n"));
    TEnvironmentOverride env("windir", WindowsPath(NativePath(windir.Path())));
    EXPECT_TRUE(ClearScreenSaver("", VER_PLATFORM_WIN32_WINDOWS));
    char value[MAX_PATH] = {};
    // The "none" default is returned only when the key is absent, which proves the line was
    // removed rather than emptied.
    GetPrivateProfileStringA("boot", "SCRNSAVE.EXE", "none", value, MAX_PATH, ini.c_str());
    EXPECT_EQ(std::string(value), "none");
    GetPrivateProfileStringA("boot", "shell", "", value, MAX_PATH, ini.c_str());
    EXPECT_EQ(std::string(value), "Explorer.exe");
}
