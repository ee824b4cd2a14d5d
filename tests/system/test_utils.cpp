/*
 * Unit tests for the text, version, registry and shell-association helpers in uUtils. Split seeds
 * its list with "stale", so each check also proves that SplitText replaces the list rather than
 * appending to it. The registry tests work under a scratch key held by TScratchKey, or under
 * HKEY_CLASSES_ROOT for file associations. WriteRawValue stores exact byte counts, so the readers
 * are tested against missing terminators, odd sizes, inner NULs and values longer than their
 * buffer. FileVersion reads version resources from DLL fixtures found through BuildFile.
 */
#include "SystemTestSupport.h"
#include "system/uUtils.h"
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
const char ScratchKey[] = "Software\\KestrinTests\\Utils";
std::vector<std::string> Split(const std::string& text, const std::string& sep) {
    std::vector<std::string> list{"stale"};
    SplitText(list, text, sep);
    return list;
}
}  // namespace

TEST(Texts, SplitTextKeepsInnerEmptyPiecesButNoTrailingOne) {
    // A doubled separator yields an empty piece, a trailing one adds none, and a leading one
    // yields an empty first piece.
    EXPECT_EQ(Split("1..2", "."), (std::vector<std::string>{"1", "", "2"}));
    EXPECT_EQ(Split("1.2.", "."), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Split(".1", "."), (std::vector<std::string>{"", "1"}));
    EXPECT_TRUE(Split("", ".").empty());
    // A separator longer than one character is matched as a whole.
    EXPECT_EQ(Split("a::b", "::"), (std::vector<std::string>{"a", "b"}));
}

TEST(Texts, TrimRemovesControlCharactersAndNul) {
    // The length 9 is passed so the final NUL is part of the string; Trim must strip it together
    // with the tab, spaces, CR and LF.
    EXPECT_EQ(Trim(std::string("\t x y \r\n\0", 9)), "x y");
    EXPECT_EQ(Trim("   "), "");
}

TEST(Texts, RemoveTrailingCharRemovesOneOnly) {
    // The literal is "a" followed by two backslashes; only one is removed.
    EXPECT_EQ(RemoveTrailingChar("a\\\\", "\\"), "a\\");
    EXPECT_EQ(RemoveTrailingChar("a", "\\"), "a");
    EXPECT_EQ(RemoveTrailingChar("", "\\"), "");
}

TEST(Texts, QuoteAndUnquoteAreInverse) {
    // An inner quote is doubled and the whole text is wrapped, so UnquoteStr can reverse it
    // exactly.
    EXPECT_EQ(QuoteStr("a\"b", '"'), "\"a\"\"b\"");
    EXPECT_EQ(UnquoteStr(QuoteStr("C:\\Program Files\\x \"y\".exe", '"'), '"'), "C:\\Program Files\\x \"y\".exe");
    // Only the first quoted part is returned; the arguments after it are dropped.
    EXPECT_EQ(UnquoteStr("\"C:\\a b\\c.exe\" -x \"%1\"", '"'), "C:\\a b\\c.exe");
    EXPECT_EQ(UnquoteStr("plain text", '"'), "plain text");
    // An opening quote without a closing one is still removed.
    EXPECT_EQ(UnquoteStr("\"open", '"'), "open");
}

TEST(RegistryPath, SplitsAtTheLastBackslash) {
    std::string key = "x", name = "y";
    // With no backslash, key is set to empty, overwriting "x", and the whole text becomes the
    // name.
    SplitRegPath("ProgramFilesDir", key, name);
    EXPECT_EQ(key, "");
    EXPECT_EQ(name, "ProgramFilesDir");
    // The leading backslash does not appear in the key part.
    SplitRegPath("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\ProgramFilesDir", key, name);
    EXPECT_EQ(key, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    EXPECT_EQ(name, "ProgramFilesDir");
    // A trailing backslash gives an empty name, which stands for the key's default value.
    SplitRegPath("Key\\", key, name);
    EXPECT_EQ(key, "Key");
    EXPECT_EQ(name, "");
}

TEST(Versions, ComparesPiecesAsNumbers) {
    // Pieces compare as numbers, so 10 > 9, even though "10" sorts before "9" as text.
    EXPECT_EQ(CompareVersions("1.10", "1.9"), 1);
    EXPECT_EQ(CompareVersions("1.9", "1.10"), -1);
    EXPECT_EQ(CompareVersions("1.0", "1"), 0);
    // Non-numeric pieces also count as 0.
    EXPECT_EQ(CompareVersions("a.b", "0"), 0);
    EXPECT_EQ(CompareVersions("", "0.0.0.0"), 0);
    EXPECT_EQ(CompareVersions("1..2", "1.0.2"), 0);
    EXPECT_EQ(CompareVersions("99999999999", "0"), 0);  // out of range counts as 0
    EXPECT_TRUE(VersionAtLeast("9.0.28.0", "9"));
    EXPECT_FALSE(VersionAtLeast("9.0.124.0", "10.0"));
    EXPECT_TRUE(VersionAtLeast("0.0.0.0", ""));
    EXPECT_TRUE(VersionAtLeast("10.0.1", "10.0.1.0"));
    EXPECT_FALSE(VersionAtLeast("10.0.1", "10.0.1.1"));
}

TEST(Registry, RoundTripByPathUnderCurrentUser) {
    TScratchKey scratch(HKEY_CURRENT_USER, ScratchKey);
    WriteRegValueByPath(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\Sub\\DisplayName", "Kestrin Demo");
    EXPECT_EQ(ReadRegValueByPath(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\Sub\\DisplayName"), "Kestrin Demo");
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\Sub", "DisplayName"), "Kestrin Demo");
    // A missing value and a missing key both read as an empty string.
    EXPECT_EQ(ReadRegValueByPath(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\Sub\\Missing"), "");
    EXPECT_EQ(ReadRegValueByPath(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\NoKey\\DisplayName"), "");

    // The writer counts no terminator; the bytes stored are exactly the text, in UTF-16.
    TRegKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\Sub", KEY_QUERY_VALUE));
    wchar_t buffer[64];
    DWORD size = sizeof buffer, type = 0;
    ASSERT_TRUE(key.QueryValue("DisplayName", type, buffer, size));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // 24 bytes is the 12 characters written; no terminator is required by this check.
    ASSERT_GE(size, 24u);
    EXPECT_EQ(std::wstring(buffer, 12), L"Kestrin Demo");
    // Any name, whatever the code page: "Łódź 夜空" comes back as it went in.
    const std::string name = "\xC5\x81\xC3\xB3\x64\xC5\xBA \xE5\xA4\x9C\xE7\xA9\xBA";
    // The same multibyte text serves as key name, value name and data, covering all three
    // conversions.
    WriteRegValueByPath(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\" + name + "\\" + name, name);
    EXPECT_EQ(ReadRegValueByPath(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\" + name + "\\" + name), name);
}

TEST(Registry, DefaultValueWithAndWithoutTrailingBackslash) {
    TScratchKey scratch(HKEY_CURRENT_USER, ScratchKey);
    // The empty value name writes the default value; the padding and tab are there to show that
    // ReadRegDefault trims them.
    WriteRegString(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\Def", "", "  default text \t");
    EXPECT_EQ(ReadRegDefault(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\Def"), "default text");
    EXPECT_EQ(ReadRegDefault(HKEY_CURRENT_USER, std::string(ScratchKey) + "\\Def\\"), "default text");
}

TEST(Registry, NeverReadsPastTheReturnedBytes) {
    TScratchKey scratch(HKEY_CURRENT_USER, ScratchKey);
    const std::string key = ScratchKey;
    // No terminator stored: every character is kept, nothing beyond it shows up.
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, key, "NoNul", REG_BINARY, L"abc", 6));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key, "NoNul"), "abc");
    // A size of 0.
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, key, "Empty", REG_BINARY, L"", 0));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key, "Empty"), "");
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, key, "EmptySz", REG_SZ, L"", 0));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key, "EmptySz"), "");
    // Characters after an inner NUL are not text; half a character is none.
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, key, "Inner", REG_BINARY, L"ab\0cd", 10));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key, "Inner"), "ab");
    // 5 bytes is two and a half characters; the half character is dropped, leaving "ab".
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, key, "Odd", REG_BINARY, L"abc", 5));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key, "Odd"), "ab");
    // 254 characters and their terminator fit the 255-character buffer; one more does not.
    std::wstring fits(254, L'x'), tooLong(255, L'y');
    // 255 * 2 bytes is 254 characters plus terminator, and 256 * 2 is 255 plus terminator.
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, key, "Fits", REG_SZ, fits.c_str(), 255 * 2));
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, key, "TooLong", REG_SZ, tooLong.c_str(), 256 * 2));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key, "Fits"), std::string(254, 'x'));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key, "TooLong"), "");
    // 255 characters without a terminator still fit and lose nothing.
    ASSERT_TRUE(WriteRawValue(HKEY_CURRENT_USER, key, "Full", REG_BINARY, tooLong.c_str(), 255 * 2));
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, key, "Full"), std::string(255, 'y'));
}

TEST(Registry, KeysAreMovedNotShared) {
    TScratchKey scratch(HKEY_CURRENT_USER, ScratchKey);
    TRegKey a;
    ASSERT_TRUE(a.Create(HKEY_CURRENT_USER, ScratchKey, KEY_ALL_ACCESS));
    TRegKey b(std::move(a));
    // After a move the source reports not open, and the same holds after move assignment below.
    EXPECT_FALSE(a.IsOpen());
    ASSERT_TRUE(b.IsOpen());
    // The write goes through the moved-to handle; the read at the end proves that handle still
    // works.
    EXPECT_TRUE(b.SetText("v", "w", true));
    a = std::move(b);
    EXPECT_TRUE(a.IsOpen());
    EXPECT_FALSE(b.IsOpen());
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, ScratchKey, "v"), "w");
}

TEST(Shell, AssociatedCommandFromKeysTheTestWrites) {
    TScratchKey ext(HKEY_CLASSES_ROOT, ".kestrintest");
    TScratchKey type(HKEY_CLASSES_ROOT, "KestrinTest.File");
    WriteRegString(HKEY_CLASSES_ROOT, ".kestrintest", "", "KestrinTest.File");
    const std::string command = "KestrinTest.File\\shell\\open\\command";

    WriteRegString(HKEY_CLASSES_ROOT, command, "", "\"C:\\Program Files\\Web\\browser.exe\" -nohome \"%1\"");
    // Only the program part of the command comes back, quoted, whether or not the extension is
    // given with its dot.
    EXPECT_EQ(GetAssociatedCommand("kestrintest"), "\"C:\\Program Files\\Web\\browser.exe\"");
    EXPECT_EQ(GetAssociatedCommand(".kestrintest"), GetAssociatedCommand("kestrintest"));

    WriteRegString(HKEY_CLASSES_ROOT, command, "", "C:\\PROGRA~1\\Web\\browser.exe -nohome \"%1\"");
    // An unquoted path ends at the first space and is quoted in the result.
    EXPECT_EQ(GetAssociatedCommand(".kestrintest"), "\"C:\\PROGRA~1\\Web\\browser.exe\"");

    WriteRegString(HKEY_CLASSES_ROOT, command, "", "C:\\WEB\\BROWSER.EXE '%1'");
    // Single quotes around the argument are not treated as quoting.
    EXPECT_EQ(GetAssociatedCommand(".kestrintest"), "\"C:\\WEB\\BROWSER.EXE\"");

    // A command that holds only the argument placeholder names no program, so the result is empty.
    WriteRegString(HKEY_CLASSES_ROOT, command, "", "\"%1\"");
    EXPECT_EQ(GetAssociatedCommand(".kestrintest"), "");

    WriteRegString(HKEY_CLASSES_ROOT, command, "", "");
    EXPECT_EQ(GetAssociatedCommand(".kestrintest"), "");
    // An extension with no association also gives an empty string.
    EXPECT_EQ(GetAssociatedCommand(".kestrin-none"), "");
}

TEST(FileVersion, ProductVersionNotFileVersion) {
    // The names describe what is expected: the product version text is returned, not the file
    // version.
    EXPECT_EQ(GetFileVersionText(BuildFile("tests/system/fixtures/standin_New.dll")), "32.0.0.465");
    EXPECT_EQ(GetFileVersionText(BuildFile("tests/system/fixtures/standin_Old.dll")), "9.0.28.0");
    // A program without a version resource, and no file at all.
    EXPECT_EQ(GetFileVersionText(BuildFile("tests/system/dll_probe.exe")), "");
    // A program without a version resource and a missing file both give an empty string.
    EXPECT_EQ(GetFileVersionText(BuildFile("tests/system/fixtures/missing.dll")), "");
}
