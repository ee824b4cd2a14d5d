/*
 * Holds the checks the wizard tests share, built on the fixtures' recorders, texts and file
 * helpers. TRun starts an installer and waits for its form; the Expect*Page helpers compare the
 * button bar, captions, lines and tick states against Texts(), each first asserting that the form
 * is on the expected page. ExpectInstalledFiles, ExpectUninstaller and ExpectUninstallEntry
 * inspect what an installation leaves: copies of the payload, the uninstaller's trailing block and
 * icon, and the registry entry with Wine's list line. ExpectFinishActions waits for the recorders
 * of the programs that the finish page starts.
 */
#include "WizardPages.h"
#include "container/uExeAdder.h"
#include "container/uPEUtils.h"
#include <gtest/gtest.h>

namespace wizard {

namespace {
// The exact command line the rundll32 recorder beside the installer must have seen, once, when the
// settings box was left ticked.
const char DisplaySettingsCommand[] = "rundll32.exe shell32.dll,Control_RunDLL desk.cpl,,1";

// Little-endian read with no bounds check; callers must first ensure that at + 4 <= b.size().
// Bytes 10 00 00 00 give 16.
uint32_t Le32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Rounds up to whole kilobytes: 1 byte gives 1, 1024 gives 1, 1025 gives 2; a missing file reads
// as empty and gives 0.
DWORD KiloBytes(const std::string& file) { return static_cast<DWORD>((ReadBytes(file).size() + 1023) / 1024); }

bool EndsWithNoCase(const std::string& text, const std::string& end) {
    // Both sides are upper-cased, so the match ignores case; an ending longer than the text gives
    // false.
    return text.size() >= end.size() && Upper(text.substr(text.size() - end.size())) == Upper(end);
}

// The images of an icon file, in its order.
std::vector<Bytes> IconFileImages(const Bytes& ico) {
    std::vector<Bytes> images;
    if (ico.size() < 6) return images;
    // The image count sits in bytes 4-5, and 16-byte entries follow from byte 6, each with the
    // image size at +8 and its offset at +12; with count 2 the entries are at 6 and 22. The loop
    // stops at an entry that would run past the file.
    const unsigned count = ico[4] | ico[5] << 8;
    for (unsigned i = 0; i < count && 6 + 16 * (i + 1) <= ico.size(); ++i) {
        const size_t entry = 6 + 16 * i, size = Le32(ico, entry + 8), offset = Le32(ico, entry + 12);
        // An entry whose data would lie outside the file is skipped, so the result can hold fewer
        // images than count.
        if (offset + size <= ico.size()) images.emplace_back(ico.begin() + offset, ico.begin() + offset + size);
    }
    return images;
}

// The images of an executable's icon group, read by the system's resource functions.
std::vector<Bytes> IconGroupImages(const std::string& exe, const char* group) {
    std::vector<Bytes> images;
    // Loading as a data file lets the resource functions read the executable without running it; a
    // file that cannot be loaded gives no images.
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return images;
    // Gives empty bytes when the resource is missing or cannot be loaded.
    auto resource = [&](LPCSTR name, LPCSTR type) {
        Bytes data;
        if (HRSRC r = FindResourceA(module, name, type))
            if (HGLOBAL g = LoadResource(module, r)) {
                auto* p = static_cast<const uint8_t*>(LockResource(g));
                data.assign(p, p + SizeofResource(module, r));
            }
        return data;
    };
    const Bytes dir = resource(group, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    if (dir.size() >= 6) {
        const unsigned count = dir[4] | dir[5] << 8;
        // Group entries are 14 bytes each from byte 6, with the icon's resource id at +12; a
        // missing icon still adds an empty image, so the count matches the group's.
        for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= dir.size(); ++i) {
            const unsigned id = dir[6 + 14 * i + 12] | dir[6 + 14 * i + 13] << 8;
            images.push_back(resource(MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(3)));  // RT_ICON
        }
    }
    FreeLibrary(module);
    return images;
}
}  // namespace

// For the account alice this gives /AsAdmin "alice".
std::string AsAdmin(const std::string& account) { return "/AsAdmin \"" + account + "\""; }

// Process is declared before Wizard, so it starts first and WaitForForm runs on it. The checks are
// EXPECT, so a run that shows no form still constructs, and the message says whether the process
// is still running or gives its exit code.
TRun::TRun(const std::string& setup, const std::string& arguments)
    : Process(setup, arguments), Wizard(Process.WaitForForm()) {
    EXPECT_TRUE(Process.Started()) << setup;
    EXPECT_NE(Wizard.Handle(), nullptr) << "no wizard window from " << setup << " " << arguments << " ("
                                        << (Process.Running() ? std::string("still running")
                                                              : "ended with " + std::to_string(Process.Wait(0)))
                                        << ")";
}

void FinishWithoutActions(TRun& run) {
    // Each click clears a box that the finish page shows ticked, so Finish starts neither the
    // viewer nor the display settings.
    run.Wizard.Click(TControl::ShowReadme);
    run.Wizard.Click(TControl::OpenSettings);
    run.Wizard.Click(TControl::Next);
    EXPECT_EQ(run.Process.Wait(), 0);
}

const char DemoName[] = "AuroraDemo";
const char DemoGuid[] = "{6E1C2B7A-3D4F-4A58-9B21-7C0D5E8F9A13}";

void ExpectButtons(const TWizard& w, bool back, const std::string& next, bool nextEnabled, bool cancel) {
    EXPECT_EQ(w.Enabled(TControl::Back), back) << "Back";
    // Both captions are compared on every page, whatever the enabled states.
    EXPECT_EQ(w.TextOf(TControl::Back), Texts().Back);
    EXPECT_EQ(w.TextOf(TControl::Next), next);
    EXPECT_EQ(w.Enabled(TControl::Next), nextEnabled) << "Next";
    EXPECT_EQ(w.Enabled(TControl::Cancel), cancel) << "Cancel";
    EXPECT_EQ(w.TextOf(TControl::Cancel), Texts().Cancel);
}

void ExpectWelcomePage(const TWizard& w, const std::string& welcomeText) {
    SCOPED_TRACE("welcome page");
    // A failed ASSERT returns only from this helper; the calling test goes on.
    ASSERT_EQ(w.Page(), TPage::Welcome) << w.Describe();
    ExpectButtons(w, false, Texts().Next, true, true);
    EXPECT_EQ(w.LinesOf(TControl::WelcomeTitle), Texts().WelcomeTitle);
    EXPECT_EQ(w.LinesOf(TControl::WelcomeText), std::vector<std::string>{welcomeText});
    EXPECT_EQ(w.LinesOf(TControl::WelcomeHint), Texts().WelcomeHint);
}

void ExpectFreshLicencePage(const TWizard& w, const std::vector<std::string>& licence) {
    SCOPED_TRACE("licence page");
    ASSERT_EQ(w.Page(), TPage::Licence) << w.Describe();
    ExpectButtons(w, true, Texts().Next, false, true);
    EXPECT_EQ(w.LinesOf(TControl::LicenceExplain), Texts().LicenceExplain);
    EXPECT_EQ(w.LinesOf(TControl::LicenceText), licence);
    // The style checks run only when the memo window was found.
    if (HWND memo = w.Get(TControl::LicenceText)) {
        EXPECT_TRUE(GetWindowLongA(memo, GWL_STYLE) & ES_READONLY) << "the licence can be read, not changed";
        EXPECT_TRUE(GetWindowLongA(memo, GWL_STYLE) & WS_VSCROLL);
    }
    EXPECT_EQ(w.TextOf(TControl::Agree), Texts().Agree);
    EXPECT_EQ(w.TextOf(TControl::Disagree), Texts().Disagree);
    EXPECT_FALSE(w.IsChecked(TControl::Agree));
    EXPECT_FALSE(w.IsChecked(TControl::Disagree));
}

void ExpectFreshOptionsPage(const TWizard& w, const std::string& directory) {
    SCOPED_TRACE("options page");
    ASSERT_EQ(w.Page(), TPage::Options) << w.Describe();
    ExpectButtons(w, true, Texts().Install, true, true);
    EXPECT_EQ(w.LinesOf(TControl::OptionsExplain), Texts().OptionsExplain);
    EXPECT_EQ(w.TextOf(TControl::ChangePath), Texts().ChangePath);
    // On a fresh page the path field and Browse are disabled while ChangePath is unticked, and
    // SetCurrent starts ticked.
    EXPECT_FALSE(w.IsChecked(TControl::ChangePath));
    EXPECT_TRUE(w.Enabled(TControl::ChangePath));
    EXPECT_EQ(w.TextOf(TControl::Path), directory);
    EXPECT_FALSE(w.Enabled(TControl::Path));
    EXPECT_EQ(w.TextOf(TControl::Browse), Texts().Browse);
    EXPECT_FALSE(w.Enabled(TControl::Browse));
    EXPECT_EQ(w.LinesOf(TControl::PathCaution), Texts().PathCaution);
    EXPECT_EQ(w.TextOf(TControl::SetCurrent), Texts().SetCurrent);
    EXPECT_TRUE(w.IsChecked(TControl::SetCurrent));
    EXPECT_TRUE(w.Enabled(TControl::SetCurrent));
}

void ExpectFinishPage(const TWizard& w, bool readme, bool settings, bool manualNote) {
    SCOPED_TRACE("finish page");
    ASSERT_EQ(w.Page(), TPage::Finish) << w.Describe();
    // The finish page has Back and Cancel disabled and Finish as the caption of Next.
    ExpectButtons(w, false, Texts().Finish, true, false);
    std::vector<std::string> text = Texts().FinishText;
    // The manual-setting note comes after the finish text lines, in that order.
    if (manualNote) text.insert(text.end(), Texts().SetManually.begin(), Texts().SetManually.end());
    EXPECT_EQ(w.LinesOf(TControl::FinishText), text);
    EXPECT_EQ(w.Shown(TControl::ShowReadme), readme);
    if (readme) {
        EXPECT_EQ(w.TextOf(TControl::ShowReadme), Texts().ShowReadme);
        EXPECT_TRUE(w.IsChecked(TControl::ShowReadme));
    }
    EXPECT_EQ(w.Shown(TControl::OpenSettings), settings);
    if (settings) {
        EXPECT_EQ(w.TextOf(TControl::OpenSettings), Texts().OpenSettings);
        EXPECT_TRUE(w.IsChecked(TControl::OpenSettings));
    }
}

void ExpectFailurePage(const TWizard& w, const std::vector<std::string>& message, bool getPlayer) {
    SCOPED_TRACE("failure page");
    ASSERT_EQ(w.Page(), TPage::Failure) << w.Describe();
    // On the failure page Next is captioned Quit.
    ExpectButtons(w, false, Texts().Quit, true, false);
    EXPECT_EQ(w.LinesOf(TControl::FailureText), message);
    EXPECT_EQ(w.LinesOf(TControl::FailureHint), Texts().FailureHint);
    EXPECT_EQ(w.Shown(TControl::GetPlayer), getPlayer);
    if (getPlayer) {
        EXPECT_TRUE(w.Enabled(TControl::GetPlayer));
    }
}

void ExpectInstalledFiles(const TInstalled& installed) {
    SCOPED_TRACE("files in " + installed.Directory);
    EXPECT_EQ(ReadBytes(installed.Scr()), PayloadBytes("saver.scr")) << installed.Scr();
    // The readme copy is compared only when the installation includes one.
    if (installed.Readme) {
        EXPECT_EQ(ReadBytes(installed.Txt()), PayloadBytes("readme.txt")) << installed.Txt();
    }
    ExpectUninstaller(installed.Uninstaller(), installed.Guid, installed.Icon);
}

void ExpectUninstaller(const std::string& file, const std::string& guid, bool icon) {
    SCOPED_TRACE("uninstaller " + file);
    const Bytes bytes = ReadBytes(file);
    // The block behind the program: its stored file size, trailing-data flag 0, "PLWS" at the end.
    ASSERT_GE(bytes.size(), 17u + 8u);
    ASSERT_EQ(std::string(bytes.end() - 4, bytes.end()), "PLWS");
    // The body length is 64-bit, its low half at size - 12 and its high half at size - 8.
    const uint64_t body = Le32(bytes, bytes.size() - 12) | uint64_t(Le32(bytes, bytes.size() - 8)) << 32;
    // Keeps the subtraction below from wrapping when the stored length is too large.
    ASSERT_LE(body + 17, bytes.size());
    // For a 1000-byte file with a 3-byte body, start is 1000 - 17 - 3 = 980; the word at 980 must
    // read 1000 and byte 984 must be 0.
    const size_t start = bytes.size() - 17 - static_cast<size_t>(body);
    EXPECT_EQ(Le32(bytes, start), bytes.size()) << "the block records the file's size";
    EXPECT_EQ(bytes[start + 4], 0) << "trailing-data flag";
    TItemTypes items;
    ReadItems(AnsiToUtf8(file), items);  // the reader takes UTF-8 paths
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Name, "GUID");
    EXPECT_EQ(std::string(items[0].Data.Data(), items[0].Data.Data() + items[0].Data.Size()), guid);
    EXPECT_FALSE(items[0].Compressed) << "stored as it is: the installer carries no compressor";
    FreeItems(items);

    // Everything before the block is the uninstaller program itself.
    const Bytes program(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start));
    const std::string source = UninstallerSource();
    if (source.empty()) {
        // This build carries no uninstaller program: the block is all there is.
        EXPECT_TRUE(program.empty()) << program.size() << " bytes before the block";
        return;
    }
    const Bytes carried = ReadBytes(source);
    {
        // A program of the form under test: the 64-bit installer carries the 64-bit uninstaller.
        TMemoryStream image;
        image.WriteBuffer(program.data(), program.size());
        const TPEFileFacts facts = ReadPEFileFacts(image);
        EXPECT_EQ(facts.Kind, TPEFileKind::Program);
        // Wide must match the pointer size of this test build, which is the form under test.
        EXPECT_EQ(facts.Wide, sizeof(void*) == 8);
    }
    if (!icon) {
        EXPECT_EQ(program, carried) << "without an icon of its own the carried program is written unchanged";
        return;
    }
    // With an icon, the program must differ from the carried source, and its MAINICON images must
    // equal icon.ico's images in order.
    EXPECT_NE(program, carried);
    const std::vector<Bytes> images = IconGroupImages(file, "MAINICON");
    ASSERT_FALSE(images.empty()) << "no icon group MAINICON";
    EXPECT_EQ(images, IconFileImages(PayloadBytes("icon.ico")))
        << "the icon group MAINICON holds the manifest's icon";
    // Proves that the carried source's own icon is different, so the match above cannot come from
    // an unchanged program.
    EXPECT_NE(IconGroupImages(source, "MAINICON"), IconFileImages(PayloadBytes("icon.ico")));
}

void ExpectUninstallEntry(const TUninstallEntry& entry, const TInstalled& installed) {
    SCOPED_TRACE("Uninstall entry " + entry.Key());
    ASSERT_TRUE(entry.Exists());
    const std::string u = installed.Uninstaller();
    const bool blanks = u.find(' ') != std::string::npos;
    // The path is quoted only when it contains a blank.
    EXPECT_EQ(entry.Text("UninstallString"), blanks ? "\"" + u + "\"" : u);
    const std::string displayName = installed.ScrName + Texts().DisplayNameSuffix;
    EXPECT_EQ(entry.Text("DisplayName"), displayName);
    EXPECT_EQ(entry.Text("DisplayIcon"), u + ",0");
    EXPECT_EQ(entry.Text("QuietUninstallString"), "\"" + u + "\" /S");
    EXPECT_EQ(entry.Text("InstallLocation"), installed.Directory);
    for (const char* name : {"UninstallString", "DisplayName", "DisplayIcon", "QuietUninstallString", "InstallLocation"})
        EXPECT_EQ(entry.Type(name), static_cast<DWORD>(REG_SZ)) << name;
    // Each file is rounded up on its own: a 2500-byte scr (3), a 100000-byte uninstaller (98) and
    // a 10-byte readme (1) give 102.
    DWORD size = KiloBytes(installed.Scr()) + KiloBytes(u) + (installed.Readme ? KiloBytes(installed.Txt()) : 0);
    EXPECT_EQ(entry.Number("EstimatedSize"), size);
    EXPECT_EQ(entry.Number("NoModify"), 1u);
    EXPECT_EQ(entry.Number("NoRepair"), 1u);
    EXPECT_EQ(entry.Text("Publisher"), installed.Publisher);
    EXPECT_EQ(entry.Text("DisplayVersion"), installed.Version);
    EXPECT_EQ(entry.Text("URLInfoAbout"), installed.Url);
    SYSTEMTIME today;
    GetLocalTime(&today);
    char date[16];
    // InstallDate is compared to today's local date written as YYYYMMDD.
    snprintf(date, sizeof date, "%04u%02u%02u", today.wYear, today.wMonth, today.wDay);
    EXPECT_EQ(entry.Text("InstallDate"), date);
    for (const char* name : {"EstimatedSize", "NoModify", "NoRepair"})
        EXPECT_EQ(entry.Type(name), static_cast<DWORD>(REG_DWORD)) << name;
    // The system's list of installed programs shows it under its display name.
    const std::vector<std::string> list = UninstallerList();
    // Wine prints the line as the name, three bars, then the display name.
    EXPECT_NE(std::find(list.begin(), list.end(), installed.ScrName + "|||" + displayName), list.end())
        << "uninstaller --list printed " << list.size() << " lines";
}

void ExpectFinishActions(const std::string& setup, bool settings, const std::string& readme) {
    const size_t viewer = readme.empty() ? 0 : 1;
    // The programs run on their own once the installer has started them.
    bool arrived = WaitFor([&] { return RundllCalls(setup).size() >= size_t(settings) && ViewerCalls().size() >= viewer; },
                           10000);
    EXPECT_TRUE(arrived);
    // Only when some recorder should stay silent is there an extra pause, so a late, unwanted call
    // is still caught below.
    if (!settings || readme.empty()) Sleep(1500);  // time for anything that should not come
    EXPECT_EQ(RundllCalls(setup), settings ? std::vector<std::string>{DisplaySettingsCommand} : std::vector<std::string>{});
    const std::vector<std::string> calls = ViewerCalls();
    ASSERT_EQ(calls.size(), viewer);
    if (viewer) {
        // The readme path must close the command line in quotes; case is ignored.
        EXPECT_TRUE(EndsWithNoCase(calls[0], "\"" + readme + "\"")) << calls[0];
    }
}

const char WalkName[] = "Kestrin Walk Saver";

std::string IconLine() {
    // An icon needs a program to go into: without one the installation could only fail.
    return UninstallerSource().empty() ? std::string() : "uninstaller_icon = '" + PayloadFile("icon.ico") + "'\n";
}

// These are the two lines of the eula text in WalkInstaller, split at its \r\n.
std::vector<std::string> WalkLicence() { return {"Kestrin test licence, first line", "Second line of the licence"}; }

std::string WalkInstaller() {
    // The key "walk" names this installer in the run, so the groups that use it share one build.
    return BuildInstaller({"walk", WalkName,
                           "eula = \"Kestrin test licence, first line\\r\\nSecond line of the licence\"\n"
                           "title = \"Kestrin Walk Setup\"\n"
                           "flash_version = \"9.0.45.0\"\n"
                           "readme = '" + PayloadFile("readme.txt") + "'\n" + IconLine()});
}

TWindowsDirectoryFiles::TWindowsDirectoryFiles(std::string scrName) : FName(std::move(scrName)) {
    // Clears files left from an earlier run so they cannot pass this test's checks; a failing
    // delete of a missing file is ignored.
    for (const char* end : {".scr", ".txt", "Uninst.exe"}) DeleteFileA((WindowsDirectory() + FName + end).c_str());
}

TWindowsDirectoryFiles::~TWindowsDirectoryFiles() {
    // Removes the same three files again when the test ends, whatever the installation wrote.
    for (const char* end : {".scr", ".txt", "Uninst.exe"}) DeleteFileA((WindowsDirectory() + FName + end).c_str());
}

}  // namespace wizard
