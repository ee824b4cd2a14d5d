// The settings the installer takes from its block's items, and the Uninstall values it writes.
#include "TestSupport.h"
#include "container/uInstallerContract.h"
#include "container/uInstallerSettings.h"
#include <gtest/gtest.h>

using namespace testing_support;

namespace {
// The size is passed with the data, so values with zero bytes inside, such as "\0\1", reach the
// reader whole.
TItemType Item(const std::string& name, const std::string& value) {
    TItemType item;
    item.Name = name;
    item.Data = TBuffer(value.data(), value.size());
    return item;
}
// Reads a file byte for byte into a string, with no decoding.
std::string FileText(const std::string& path) {
    const Bytes b = ReadFile(path);
    return std::string(b.begin(), b.end());
}
}  // namespace

// An empty item list gives the defaults: the admin check, the version check and the top image are
// on, everything else is off and no digest length is set.
TEST(InstallerSettings, DefaultsLaterItemsAndWhatCountsAsAbsent) {
    const TInstallerSettings none = ReadInstallerSettings({}, 1252);
    EXPECT_TRUE(none.CheckAdmin && none.VerCheck && none.TopImageVisible);
    EXPECT_FALSE(none.Silent || none.ForceSet || none.Title);
    EXPECT_EQ(none.DigestLength, 0u);

    // A real icon from the demo files is used, because the reader checks icons and drops one it
    // cannot use.
    const std::string icon = FileText(SourceFile("demo/files/icon.ico"));
    ASSERT_FALSE(icon.empty());
    TItemTypes items;
    for (auto [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
             {ItemName::ScrName, "First"}, {ItemName::ScrName, "Aurora"},   // the later wins
             {ItemName::Readme, "one "}, {ItemName::Readme, "two"},         // joined
             {ItemName::Silent, std::string(1, '\1')}, {ItemName::Silent, ""},  // too short: absent
             {ItemName::CheckAdmin, std::string(1, '\0')}, {ItemName::VerCheck, std::string("\0\1", 2)},
             {ItemName::DigestLength, "\x10\x00\x00"}, {ItemName::DigestLength, std::string("\x10\x00\x00\x01", 4)},
             {ItemName::Title, ""}, {ItemName::UninstallerIcon, icon}, {ItemName::LeftImage, "BM-not-checked"},
             {ItemName::LeftImage, ""}, {"Unknown", "ignored"}})
        items.push_back(Item(name, value));
    TInstallerSettings s = ReadInstallerSettings(items, 1252);
    EXPECT_EQ(s.ScrName, "Aurora");
    EXPECT_EQ(s.Readme, "one two");
    // The one-byte item sets Silent, and the empty one after it counts as absent, so it does not
    // reset the flag.
    EXPECT_TRUE(s.Silent);
    EXPECT_FALSE(s.CheckAdmin);
    EXPECT_FALSE(s.VerCheck);
    // The three-byte item is too short and is ignored; the four bytes 10 00 00 01 are read
    // little-endian as 0x01000010.
    EXPECT_EQ(s.DigestLength, 0x01000010u);
    ASSERT_TRUE(s.Title);  // present but empty: an empty caption, not the form's
    EXPECT_EQ(*s.Title, "");
    EXPECT_EQ(s.UninstallerIcon, icon);
    EXPECT_EQ(s.LeftImage, "BM-not-checked") << "an empty picture leaves the one before";

    // An icon the installer cannot use leaves the uninstaller's own, whatever came before.
    items.push_back(Item(ItemName::UninstallerIcon, icon.substr(0, 10)));
    // Ten bytes of the icon make it unusable, and the result is empty even though a good icon came
    // earlier in the list.
    EXPECT_EQ(ReadInstallerSettings(items, 1252).UninstallerIcon, "");
}

// The texts are decoded once, in the code page the block names, else the system's; the Japanese
// welcome is always Shift-JIS. The name is judged as written.
TEST(InstallerSettings, TextsDecodedFromTheBlocksCodePage) {
    // The same name in a double-byte code page and in UTF-8; the tests below compare the decoded
    // texts against the second.
    const std::string yozora = "\x96\xE9\x8B\xF3", yozoraUtf8 = "\xE5\xA4\x9C\xE7\xA9\xBA";  // 夜空
    TItemTypes items;
    for (auto [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
             {ItemName::ScrName, yozora}, {ItemName::Title, yozora + " Setup"}, {ItemName::MessageJa, "%s " + yozora},
             {ItemName::MessageEn, "%s"}, {ItemName::InstallPath, "%ProgramFiles%\\" + yozora},
             {ItemName::Eula, yozora}, {ItemName::Publisher, yozora}, {ItemName::Readme, yozora},
             {ItemName::CodePage, "932"}})
        items.push_back(Item(name, value));
    // The block's code page item, 932, wins over the system code page, 1252, passed as the
    // argument.
    const TInstallerSettings s = ReadInstallerSettings(items, 1252);
    EXPECT_EQ(s.CodePage, 932u);
    EXPECT_EQ(s.ScrName, yozoraUtf8);
    EXPECT_TRUE(s.ScrNameValid);
    EXPECT_EQ(*s.Title, yozoraUtf8 + " Setup");
    EXPECT_EQ(s.MessageJa, "%s " + yozoraUtf8);
    EXPECT_EQ(s.InstallPath, "%ProgramFiles%\\" + yozoraUtf8);
    EXPECT_EQ(s.Eula, yozoraUtf8);
    EXPECT_EQ(s.Publisher, yozoraUtf8);
    EXPECT_EQ(s.Readme, yozora) << "the readme is a file, written as it is";

    // Without the item (a block of the older tool), the system's code page; a name that is no
    // text of it is refused, and a code page that is no number is no code page.
    items.pop_back();
    const TInstallerSettings western = ReadInstallerSettings(items, 1252);
    EXPECT_EQ(western.CodePage, 1252u);
    EXPECT_EQ(western.ScrName, "\xE2\x80\x93\xC3\xA9\xE2\x80\xB9\xC3\xB3") << "what 1252 makes of it";
    EXPECT_EQ(western.MessageJa, "%s " + yozoraUtf8);
    // "9x2" is no number, so the system code page given in the argument, 932 here, decodes the
    // name.
    items.push_back(Item(ItemName::CodePage, "9x2"));
    EXPECT_EQ(ReadInstallerSettings(items, 932).ScrName, yozoraUtf8);
    items.push_back(Item(ItemName::ScrName, "\x81\x5C"));  // 0x81 0x5C is a character in 932, none in 1252
    // Later items win, so the name tested here is always the one just pushed.
    EXPECT_FALSE(ReadInstallerSettings(items, 1252).ScrNameValid);
    items.push_back(Item(ItemName::ScrName, "a\x82"));  // a lead byte cut off
    EXPECT_FALSE(ReadInstallerSettings(items, 932).ScrNameValid);
    // A cut-off lead byte decodes to the replacement character U+FFFD, bytes EF BF BD in UTF-8,
    // and the name is marked invalid.
    EXPECT_EQ(ReadInstallerSettings(items, 932).ScrName, "a\xEF\xBF\xBD");
}

TEST(InstallerContract, FilesKeyAndUninstallTexts) {
    // The uninstaller's file name is the screensaver name followed by "Uninst.exe", and the key
    // lies under the Uninstall path.
    EXPECT_EQ(UninstallerFileName("Aurora"), "AuroraUninst.exe");
    EXPECT_EQ(UninstallKeyPath("Aurora"), "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Aurora");
    const TUninstallTexts plain = UninstallTextsFor("C:\\Windows\\AuroraUninst.exe", "Aurora Screensaver");
    EXPECT_EQ(plain.UninstallString, "C:\\Windows\\AuroraUninst.exe");
    // The quiet string is quoted even without blanks and ends with /S; DisplayIcon adds ",0" and
    // InstallLocation keeps the trailing backslash.
    EXPECT_EQ(plain.QuietUninstallString, "\"C:\\Windows\\AuroraUninst.exe\" /S");
    EXPECT_EQ(plain.DisplayIcon, "C:\\Windows\\AuroraUninst.exe,0");
    EXPECT_EQ(plain.InstallLocation, "C:\\Windows\\");
    const TUninstallTexts blanks = UninstallTextsFor("C:\\My Savers\\A BUninst.exe", "A B");
    EXPECT_EQ(blanks.UninstallString, "\"C:\\My Savers\\A BUninst.exe\"") << "unquoted, C:\\My.exe would run";
    // Sizes round up to whole kilobytes: 1 byte counts as 1, and 2048 counts as exactly 2.
    EXPECT_EQ(KiloBytes(0), 0u);
    EXPECT_EQ(KiloBytes(1), 1u);
    EXPECT_EQ(KiloBytes(2048), 2u);
}

TEST(InstallerContract, WelcomePatternFormatsItsOneString) {
    std::string out = "unchanged";
    // "%%" gives one percent sign, and the single "%s" takes the value.
    EXPECT_TRUE(FormatSinglePattern("100%% %s!", "Aurora", out));
    EXPECT_EQ(out, "100% Aurora!");
    out = "unchanged";
    // Two "%s", another conversion, no "%s" or a lone "%" are each refused, and the output is left
    // as it was.
    for (const char* bad : {"%s %s", "%d", "none", "50%"}) EXPECT_FALSE(FormatSinglePattern(bad, "x", out)) << bad;
    EXPECT_EQ(out, "unchanged");
}

// The tool describes the entry the English installer writes: its suffix is the installer's own.
TEST(InstallerContract, EntryTextsTheToolSharesWithTheInstaller) {
    // The resource script is read as text, and the quoted string after the suffix's identifier
    // must equal the constant the tool uses.
    const std::string rc = FileText(SourceFile("src/wizard/Installer.rc"));
    const size_t at = rc.find("SID_EN_DISPLAY_SUFFIX \"");
    ASSERT_NE(at, std::string::npos);
    const size_t open = rc.find('"', at) + 1;
    EXPECT_EQ(rc.substr(open, rc.find('"', open) - open), EnglishDisplayNameSuffix);
    // The install date is the four-digit year followed by the month and the day, each padded to
    // two digits.
    EXPECT_EQ(InstallDateText(2026, 12, 9), "20261209");
    TItemTypes items;
    items.push_back(Item(ItemName::Publisher, "Kestrin Samples"));
    items.push_back(Item(ItemName::Version, "1.2.0"));
    const TInstallerSettings s = ReadInstallerSettings(items, 1252);
    EXPECT_EQ(s.Publisher, "Kestrin Samples");
    EXPECT_EQ(s.Version, "1.2.0");
    EXPECT_EQ(s.Url, "") << "absent: the installer writes no URLInfoAbout";
}

TEST(InstallerContract, SwitchesAsDeploymentToolsPassThem) {
    // An unknown switch goes to Ignored, a quoted log value loses its quotes, and blanks around
    // the whole line are trimmed from Text.
    TInstallerSwitches s = ParseInstallerSwitches("  /s /log=\"C:\\My Logs\\a.log\" /x /D=C:\\Program Files\\My Savers  ");
    EXPECT_TRUE(s.Silent);
    EXPECT_EQ(s.LogFile, "C:\\My Logs\\a.log");
    ASSERT_TRUE(s.HasDirectory);
    EXPECT_EQ(s.Directory, "C:\\Program Files\\My Savers") << "the rest of the line, blanks and all";
    EXPECT_EQ(s.Ignored, std::vector<std::string>{"/x"});
    EXPECT_EQ(s.Text, "/s /log=\"C:\\My Logs\\a.log\" /x /D=C:\\Program Files\\My Savers") << "passed on unchanged";
    // The directory switch is the last: what looks like a switch behind it is part of the path.
    s = ParseInstallerSwitches("/D=C:\\a /S");
    EXPECT_FALSE(s.Silent);
    EXPECT_EQ(s.Directory, "C:\\a /S");
    // "/SILENT" is not "/S", and "/LOG=" with no value is ignored; an empty "/D=" still counts as
    // a directory.
    s = ParseInstallerSwitches("/SILENT /LOG= /D=");
    EXPECT_FALSE(s.Silent);
    EXPECT_EQ(s.LogFile, "");
    EXPECT_EQ(s.Ignored, (std::vector<std::string>{"/SILENT", "/LOG="}));
    EXPECT_TRUE(s.HasDirectory);
    EXPECT_EQ(s.Directory, "");
    EXPECT_FALSE(ParseInstallerSwitches("").Silent);

    // Quoted as shells and deployment tools quote an argument with blanks: one argument, anywhere.
    s = ParseInstallerSwitches("\"/D=C:\\Program Files\\Savers\" /S \"/LOG=C:\\My Logs\\a.log\"");
    EXPECT_TRUE(s.Silent);
    EXPECT_TRUE(s.HasDirectory);
    EXPECT_EQ(s.Directory, "C:\\Program Files\\Savers");
    EXPECT_EQ(s.LogFile, "C:\\My Logs\\a.log");
    EXPECT_TRUE(s.Ignored.empty());
    // Switch names match in either case, and a quoted value after "=" loses its quotes.
    s = ParseInstallerSwitches("/d=\"C:\\Program Files\\Savers\" /s");
    EXPECT_TRUE(s.Silent);
    EXPECT_EQ(s.Directory, "C:\\Program Files\\Savers");
    s = ParseInstallerSwitches("/S \"/D=\"");
    EXPECT_TRUE(s.HasDirectory) << "an empty directory is still asked for, and refused later";
    EXPECT_EQ(s.Directory, "");
}

TEST(InstallerContract, SwitchesBehindTheProgramOrTheElevatedInstancesName) {
    // elevated starts true, so the test shows that the parse resets it.
    bool elevated = true;
    TInstallerSwitches s = SwitchesOfCommandLine("\"C:\\Down loads\\setup.exe\" /S /D=C:\\My Savers", &elevated);
    EXPECT_FALSE(elevated);
    EXPECT_TRUE(s.Silent);
    EXPECT_EQ(s.Directory, "C:\\My Savers");
    // The marker and the argument after it are taken out of Text and set the elevated flag; the
    // program's path, quoted with a blank, is always dropped.
    s = SwitchesOfCommandLine("setup.exe /AsAdmin \"John Smith\" /S /D=C:\\My Savers", &elevated);
    EXPECT_TRUE(elevated);
    EXPECT_TRUE(s.Silent);
    EXPECT_EQ(s.Text, "/S /D=C:\\My Savers");
    EXPECT_TRUE(s.Ignored.empty());
    // The lowercase marker is not recognised, so it and its argument both end up in Ignored.
    s = SwitchesOfCommandLine("setup.exe /asadmin x", &elevated);
    EXPECT_FALSE(elevated) << "the elevated instance's mark is exact";
    EXPECT_EQ(s.Ignored, (std::vector<std::string>{"/asadmin", "x"}));
}
