// Folders and names that the system's ANSI code page cannot spell: the installer started from
// such a folder and installing into another, its uninstaller removing everything from there,
// unusable directories, the options page, and a block whose texts are Shift-JIS on any system.
// Everything is read back through the wide functions, so that a look-alike ("Lódz" made for
// "Łódź") fails the test rather than passing for the real name.
#include "WizardPages.h"
#include <gtest/gtest.h>

using namespace wizard;
using testing_support::Bytes;
using testing_support::TempDir;

namespace {

// Ł, ź, ą and ę are in neither code page 1252 nor 932, 夜空 is not in 1252.
const char SourceFolder[] = "Łódź 夜空";
const char TargetFolder[] = "dest Łódź ąę";

std::string ReadmeLine() { return "readme = '" + PayloadFile("readme.txt") + "'\n"; }

// The folder of the test, with its trailing backslash.
std::string Top(const TempDir& dir) { return WindowsPath(dir.File("")); }

std::string Joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += " \"" + n + "\"";
    return all;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::string TextFile(const std::string& path) {
    const Bytes bytes = ReadBytesUtf8(path);
    return std::string(bytes.begin(), bytes.end());
}

// The files of an installation with a readme in `dir` (UTF-8, no trailing backslash), its
// Uninstall entry naming them, and the user's screensaver set to it.
void ExpectInstalledIn(const std::string& dir, const std::string& name, const TUninstallEntryUtf8& entry) {
    SCOPED_TRACE("installed in " + dir);
    ASSERT_EQ(DirectoryNamesUtf8(dir), (std::vector<std::string>{name + ".scr", name + ".txt", name + "Uninst.exe"}));
    EXPECT_EQ(ReadBytesUtf8(dir + "\\" + name + ".scr"), PayloadBytes("saver.scr"));
    EXPECT_EQ(ReadBytesUtf8(dir + "\\" + name + ".txt"), PayloadBytes("readme.txt"));
    const std::string uninstaller = dir + "\\" + name + "Uninst.exe";
    ASSERT_TRUE(entry.Exists());
    EXPECT_EQ(entry.Text("UninstallString"),
              uninstaller.find(' ') == std::string::npos ? uninstaller : "\"" + uninstaller + "\"");
    EXPECT_EQ(entry.Text("QuietUninstallString"), "\"" + uninstaller + "\" /S");
    EXPECT_EQ(entry.Text("DisplayIcon"), uninstaller + ",0");
    EXPECT_EQ(entry.Text("InstallLocation"), dir + "\\");
    EXPECT_EQ(CurrentScreenSaverUtf8(), ShortPathUtf8(dir + "\\" + name + ".scr"));
}

// The installed uninstaller, started silently from there, takes everything away, itself last:
// it deletes its own file through a copy of itself, a moment after its exit.
void ExpectUninstalledFrom(const std::string& dir, const std::string& name, const TUninstallEntryUtf8& entry) {
    SCOPED_TRACE("uninstalled from " + dir);
    TProcess uninstaller = TProcess::StartUtf8(dir + "\\" + name + "Uninst.exe", "/S");
    ASSERT_TRUE(uninstaller.Started());
    EXPECT_EQ(uninstaller.Wait(), 0);
    EXPECT_TRUE(WaitFor([&] { return DirectoryNamesUtf8(dir).empty(); })) << "left:" << Joined(DirectoryNamesUtf8(dir));
    EXPECT_FALSE(entry.Exists());
    const std::string current = CurrentScreenSaverUtf8();
    EXPECT_TRUE(current == "<none>" || current.empty()) << "the screensaver setting stayed: " << current;
}

// Started from a folder the code page cannot spell, silently, into another such folder (made
// with its parents); the log, quoted in its value or as a whole, lies in the Unicode folder too
// and names the exact directory. Then the installed uninstaller removes it all from there.
void InstallFromAndIntoUnicodeFoldersAndRemove(const std::string& setup, const std::string& name,
                                               const TUninstallEntryUtf8& entry, bool elevated) {
    SetCurrentScreenSaver("C:\\previous.scr");
    TempDir dir;
    const std::string source = Top(dir) + SourceFolder, target = Top(dir) + TargetFolder + "\\deeper";
    ASSERT_TRUE(CreateDirectoryW(WideText(source).c_str(), nullptr));
    const std::string copy = source + "\\setup.exe", log = source + "\\log ąę.txt";
    ASSERT_TRUE(CopyFileW(WideText(setup).c_str(), WideText(copy).c_str(), FALSE));
    const std::string arguments = elevated ? AsAdmin(Account()) + " /S /LOG=\"" + log + "\" /D=" + target
                                           : "\"/LOG=" + log + "\" /S /D=" + target;
    TProcess process = TProcess::StartUtf8(copy, arguments);
    ASSERT_TRUE(process.Started()) << copy;
    EXPECT_EQ(process.Wait(), 0);
    // These two folders and no look-alike of either beside them.
    EXPECT_EQ(DirectoryNamesUtf8(Top(dir)), Sorted({TargetFolder, SourceFolder}));
    EXPECT_EQ(DirectoryNamesUtf8(source), (std::vector<std::string>{"log ąę.txt", "setup.exe"}));
    ASSERT_NO_FATAL_FAILURE(ExpectInstalledIn(target, name, entry));
    const std::string text = TextFile(log);
    EXPECT_NE(text.find("file written: " + target + "\\" + name + ".scr ("), std::string::npos) << text;
    EXPECT_NE(text.find("file written: " + target + "\\" + name + "Uninst.exe ("), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - std::min<size_t>(text.size(), 13)), "exit code 0\r\n");
    ExpectUninstalledFrom(target, name, entry);
}

}  // namespace

// As the elevated instance, and as a user starts it, relaunching itself from where it lies.
TEST(WizardUnicode, SilentRunFromAndIntoFoldersTheCodePageCannotSpell) {
    const std::string name = "KestrinUnicode";
    const std::string setup = BuildInstaller({"unicode", name, IconLine() + ReadmeLine()});
    TUninstallEntryUtf8 entry(name);
    {
        SCOPED_TRACE("the elevated instance, /LOG=\"FILE\"");
        InstallFromAndIntoUnicodeFoldersAndRemove(setup, name, entry, true);
    }
    SCOPED_TRACE("relaunched, \"/LOG=FILE\"");
    InstallFromAndIntoUnicodeFoldersAndRemove(setup, name, entry, false);
}

// A directory switch that cannot be a directory: a file is in its way (as the directory or as
// its parent), or its name has a character Windows refuses. Silently that is exit 3 and nothing
// written anywhere: not beside it, not in a look-alike of its Unicode parent, not in the Windows
// directory instead.
TEST(WizardUnicode, UnusableDirectorySwitchEndsWithThreeAndWritesNothing) {
    const std::string name = "KestrinUnusable";
    const std::string setup = BuildInstaller({"unusable", name, IconLine()});
    TWindowsDirectoryFiles windowsFiles(name);
    for (const char* below : {"in the way ąę.txt", "in the way ąę.txt\\sub", "a<b", "a<b\\sub"}) {
        SCOPED_TRACE(std::string("/D=...\\") + below);
        TUninstallEntryUtf8 entry(name);
        SetCurrentScreenSaver("C:\\previous.scr");
        TempDir dir;
        // Letters that an English system's conversion turns into look-alikes ("dest Lódz ae"),
        // where a wrong installation would then find room.
        const std::string parent = Top(dir) + TargetFolder, file = parent + "\\in the way ąę.txt";
        ASSERT_TRUE(CreateDirectoryW(WideText(parent).c_str(), nullptr));
        HANDLE h = CreateFileW(WideText(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
        TProcess process = TProcess::StartUtf8(setup, AsAdmin(Account()) + " /S /D=" + parent + "\\" + below);
        ASSERT_TRUE(process.Started());
        EXPECT_EQ(process.Wait(), 3);
        EXPECT_EQ(DirectoryNamesUtf8(Top(dir)), std::vector<std::string>{TargetFolder});
        EXPECT_EQ(DirectoryNamesUtf8(parent), std::vector<std::string>{"in the way ąę.txt"});
        EXPECT_EQ(ReadBytesUtf8(file), Bytes{});
        EXPECT_FALSE(entry.Exists());
        EXPECT_EQ(CurrentScreenSaver(), "C:\\previous.scr");
        EXPECT_FALSE(FileExists(WindowsDirectory() + name + ".scr")) << "installed into the Windows directory";
    }
}

// In the wizard the options page shows the directory switch as it was spelt, and Install puts the
// files into exactly that directory.
TEST(WizardUnicode, OptionsPageShowsTheDirectorySwitchAsSpelt) {
    const std::string name = "KestrinUnicodePage";
    const std::string setup = BuildInstaller({"unicodepage", name, IconLine()});
    TUninstallEntryUtf8 entry(name);
    SetCurrentScreenSaver("C:\\previous.scr");
    TempDir dir;
    const std::string target = Top(dir) + TargetFolder + "\\" + SourceFolder;
    TProcess process = TProcess::StartUtf8(setup, AsAdmin(Account()) + " /D=" + target);
    TWizard w(process.WaitForForm());
    ASSERT_NE(w.Handle(), nullptr);
    ASSERT_EQ(w.Page(), TPage::Welcome) << w.Describe();
    w.Click(TControl::Next);
    ASSERT_EQ(w.Page(), TPage::Options) << w.Describe();
    EXPECT_EQ(TextUtf8(w.Get(TControl::Path)), target);
    w.PostClick(TControl::Next);
    ASSERT_TRUE(w.WaitForPage(TPage::Finish)) << w.Describe();
    EXPECT_EQ(DirectoryNamesUtf8(Top(dir)), std::vector<std::string>{TargetFolder});
    EXPECT_EQ(DirectoryNamesUtf8(target), (std::vector<std::string>{name + ".scr", name + "Uninst.exe"}));
    EXPECT_EQ(entry.Text("InstallLocation"), target + "\\");
    w.Click(TControl::OpenSettings);
    w.Click(TControl::Next);
    EXPECT_EQ(process.Wait(), 0);
}

// A block whose texts are Shift-JIS (code page 932) reads as Japanese on any system, an English
// one too: the welcome page, the files, the Uninstall entry's name and display name; and the
// uninstaller of that name removes it all again.
TEST(WizardUnicode, JapaneseBlockOnAnySystem) {
    const std::string name = "夜空";
    const std::string setup = BuildInstaller({"japaneseblock", name, "codepage = 932\n" + IconLine() + ReadmeLine()});
    TUninstallEntryUtf8 entry(name);
    {
        TProcess process = TProcess::StartUtf8(setup, AsAdmin(Account()));
        TWizard w(process.WaitForForm());
        ASSERT_NE(w.Handle(), nullptr);
        ASSERT_EQ(w.Page(), TPage::Welcome) << w.Describe();
        const std::string welcome = Japanese() ? "このウィザードを使用して、夜空スクリーンセーバーをコンピュータにインストールできます"
                                               : "This wizard installs 夜空 screensaver on your computer.";
        EXPECT_EQ(ShownLines(TextUtf8(w.Get(TControl::WelcomeText))), std::vector<std::string>{welcome});
        w.Click(TControl::Cancel);
        EXPECT_EQ(process.Wait(), 1);
    }
    SetCurrentScreenSaver("C:\\previous.scr");
    TempDir dir;
    const std::string target = Top(dir) + "savers";
    TProcess process = TProcess::StartUtf8(setup, AsAdmin(Account()) + " /S /D=" + target);
    EXPECT_EQ(process.Wait(), 0);
    ASSERT_NO_FATAL_FAILURE(ExpectInstalledIn(target, name, entry));
    EXPECT_EQ(entry.Text("DisplayName"), name + (Japanese() ? "スクリーンセーバー" : " Screensaver"));
    ExpectUninstalledFrom(target, name, entry);
}
