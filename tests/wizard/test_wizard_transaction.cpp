// The installation is all or nothing, seen from outside: a fault at any of the three files, in a
// first installation and in an upgrade, leaves the folder, the screensaver setting and the
// Uninstall entry exactly as they were; a run killed at any moment leaves each file old or new
// and whole, and the next run finishes the job; a screensaver larger than the installer may hold
// installs silently and through the wizard.
#include "WizardPages.h"
#include "base/Endian.h"
#include "container/md5.h"
#include "container/uExeAdder.h"
#include "container/uInstallerContract.h"
#include <gtest/gtest.h>
#include <sddl.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>

using namespace wizard;
using testing_support::TempDir;
using testing_support::ToBytes;

namespace {

using TValues = std::map<std::string, std::pair<DWORD, Bytes>>;

// Every value of a key of HKEY_LOCAL_MACHINE as stored.
TValues KeyValues(const std::string& key) {
    TValues values;
    HKEY k;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        char name[256];
        BYTE data[4096];
        DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
        if (RegEnumValueA(k, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS) break;
        values[name] = {type, Bytes(data, data + dataSize)};
    }
    RegCloseKey(k);
    return values;
}

// What a failed installation must leave as it found it: every name in the folder with its bytes
// (a folder as "<folder>"), the current screensaver, and the entry.
struct TState {
    std::map<std::string, Bytes> Files;
    std::string Setting;
    bool Entry = false;
    TValues EntryValues;
    bool operator==(const TState&) const = default;
};

TState Snapshot(const std::string& dir, const TUninstallEntry& entry) {
    TState s;
    for (const std::string& name : DirectoryNames(dir)) {
        const std::string path = dir + "\\" + name;
        s.Files[name] = GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY ? ToBytes("<folder>") : ReadBytes(path);
    }
    s.Setting = CurrentScreenSaver();
    s.Entry = entry.Exists();
    s.EntryValues = KeyValues(entry.Key());
    return s;
}

std::string Describe(const TState& s) {
    std::string text = "setting " + s.Setting + (s.Entry ? ", entry with" : ", no entry");
    for (const auto& [name, value] : s.EntryValues) text += " " + name;
    for (const auto& [name, bytes] : s.Files) text += "\n  " + name + " (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

void SetValue(HKEY k, const std::string& name, DWORD type, const Bytes& bytes) {
    RegSetValueExA(k, name.c_str(), 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
}

// An older installation of the name in `dir`: its three files, an entry with a value of its own
// that this installer never writes, and another screensaver made current.
void PlaceOlderInstallation(const std::string& dir, const std::string& name, const TUninstallEntry& entry) {
    testing_support::WriteFile(dir + "\\" + name + ".scr", ToBytes("MZ the older screensaver"));
    testing_support::WriteFile(dir + "\\" + name + ".txt", ToBytes("the older readme"));
    testing_support::WriteFile(dir + "\\" + name + "Uninst.exe", ToBytes("MZ the older uninstaller"));
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, entry.Key().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    const std::string command = dir + "\\" + name + "Uninst.exe";
    SetValue(k, "UninstallString", REG_SZ, Bytes(command.begin(), command.end() + 1));
    SetValue(k, "DisplayName", REG_SZ, ToBytes(std::string("Older version", 14)));
    SetValue(k, "Publisher", REG_SZ, ToBytes(std::string("Older Co", 9)));
    SetValue(k, "EstimatedSize", REG_DWORD, Bytes{7, 0, 0, 0});
    SetValue(k, "Comments", REG_SZ, ToBytes(std::string("kept as it is", 14)));
    RegCloseKey(k);
    SetCurrentScreenSaver("C:\\older.scr");
}

void Empty(const std::string& dir) {
    for (const std::string& name : DirectoryNames(dir)) {
        const std::string path = dir + "\\" + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!RemoveDirectoryA(path.c_str())) DeleteFileA(path.c_str());
    }
}

std::string NewInstaller(const std::string& key, const std::string& name) {
    return BuildInstaller({key, name, IconLine() + "readme = '" + PayloadFile("readme.txt") +
                                          "'\npublisher = \"New Co\"\nversion = \"2.0\"\n"});
}

int InstallSilently(const std::string& setup, const std::string& dir) {
    TProcess process(setup, AsAdmin(Account()) + " /S /D=" + dir);
    return process.Wait();
}

// A screensaver of `size` bytes: a Windows program (the tool takes nothing else) and a tail of
// 4 KB blocks, each numbered, so that a block lost, doubled or moved changes the file; `noise`
// makes every word random, so that nothing compresses (as in a video).
std::string LargeScreensaver(const TempDir& dir, uint64_t size, bool noise) {
    const std::string path = WindowsPath(dir.File("large.scr"));
    FILE* f = fopen(path.c_str(), "wb");
    const Bytes head = ReadBytes(BuildFile("fixtures/tiny.exe"));
    fwrite(head.data(), 1, head.size(), f);
    std::vector<uint32_t> block(1024 * 256);  // 1 MiB at a time
    uint64_t written = head.size();
    uint32_t random = 20261213;
    for (uint32_t n = 0; written < size; ++n) {
        for (size_t i = 0; i < block.size(); ++i) {
            random ^= random << 13, random ^= random >> 17, random ^= random << 5;
            block[i] = i % 1024 == 0 ? n * 256 + uint32_t(i / 1024) : noise ? random : 0x4B455354u + uint32_t(i % 7);
        }
        const size_t bytes = static_cast<size_t>(std::min<uint64_t>(block.size() * 4, size - written));
        fwrite(block.data(), 1, bytes, f);
        written += bytes;
    }
    fclose(f);
    return path;
}

// An installer of a screensaver too large for the 32-bit authoring tool, which holds it whole:
// the tool builds it with a small screensaver, then its block is written again behind the stub
// with the large one in values of 16 MB, each compressed, as the block format allows.
std::string LargeInstaller(const std::string& key, const std::string& name, const std::string& scr) {
    const std::string small =
        PackInstaller(key, "guid = \"" + Guid(key) + "\"\nscr_name = '" + name + "'\nscr = '" +
                               BuildFile("fixtures/tiny.exe") + "'\n" + IconLine());
    const std::string setup = small.substr(0, small.rfind('\\') + 1) + "Large.exe";
    EXPECT_TRUE(CopyFileA(BuildFile("src/wizard/Installer.exe").c_str(), setup.c_str(), FALSE));
    TItemTypes items;
    ReadItems(AnsiToUtf8(small), items);
    TWriteHelper block;
    for (const TItemType& item : items)
        if (item.Name != ItemName::Scr && item.Name != ItemName::Digest && item.Name != ItemName::DigestLength)
            block.AddItem(item.Name, item.Data.Data(), item.Compressed, item.Size());
    std::vector<uint8_t> chunk(16u << 20);
    auto eachChunk = [&](const std::function<void(size_t)>& use) {
        FILE* f = fopen(scr.c_str(), "rb");
        for (size_t n; (n = fread(chunk.data(), 1, chunk.size(), f)) > 0;) use(n);
        fclose(f);
    };
    TMD5Context digest;
    VariantDigestInit(digest);
    uint64_t size = 0;
    eachChunk([&](size_t n) {
        DigestUpdateLarge(digest, chunk.data(), n);
        size += n;
    });
    TMD5Digest d;
    DigestFinal(digest, d);
    block.AddString(ItemName::Digest, VariantDigestToText(d));
    uint8_t length[4];
    SetLE32(length, static_cast<uint32_t>(size));
    block.AddItem(ItemName::DigestLength, length, false, 4);
    eachChunk([&](size_t n) { block.AddItem(ItemName::Scr, chunk.data(), true, static_cast<int32_t>(n)); });
    block.SaveToExe(AnsiToUtf8(setup), 1);
    CopyFileA(BuildFile("tests/wizard/wizard_recorder.exe").c_str(),
              (setup.substr(0, setup.rfind('\\') + 1) + "rundll32.exe").c_str(), FALSE);
    return setup;
}

bool SameFiles(const std::string& a, const std::string& b) {
    FILE* fa = fopen(a.c_str(), "rb");
    FILE* fb = fopen(b.c_str(), "rb");
    bool same = fa && fb;
    std::vector<char> ba(1 << 20), bb(1 << 20);
    while (same) {
        const size_t na = fread(ba.data(), 1, ba.size(), fa), nb = fread(bb.data(), 1, bb.size(), fb);
        same = na == nb && std::equal(ba.begin(), ba.begin() + na, bb.begin());
        if (na == 0) break;
    }
    if (fa) fclose(fa);
    if (fb) fclose(fb);
    return same;
}

// Gives the entry's key a list of rights that lets everyone read it and nobody change it, as a
// policy may; the last step of the installation then fails.
bool LockKey(const std::string& key, bool locked) {
    HKEY k;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, READ_CONTROL | WRITE_DAC, nullptr, &k, nullptr) !=
        ERROR_SUCCESS)
        return false;
    PSECURITY_DESCRIPTOR sd = nullptr;
    bool ok = ConvertStringSecurityDescriptorToSecurityDescriptorA(locked ? "D:P(A;;KR;;;WD)" : "D:P(A;;KA;;;WD)",
                                                                   SDDL_REVISION_1, &sd, nullptr) &&
              RegSetKeySecurity(k, DACL_SECURITY_INFORMATION, sd) == ERROR_SUCCESS;
    LocalFree(sd);
    RegCloseKey(k);
    return ok;
}

}  // namespace

// A folder in the way of each file in turn; in an upgrade, the older uninstaller held open and
// the older readme read-only (which the system does not replace); and an entry that cannot be written, which stops the installation only once the three files are in
// place and the screensaver is made current. Exit 3 each time, and afterwards everything as it
// was, with no scratch or backup file beside the files.
TEST(WizardTransaction, EachFaultInAFirstInstallationOrAnUpgradePutsEverythingBack) {
    const std::string name = "KestrinUndo";
    const std::string setup = NewInstaller("undo", name);
    TUninstallEntry entry(name);
    TempDir temp;
    const std::string dir = WindowsPath(temp.File("target"));
    CreateDirectoryA(dir.c_str(), nullptr);
    enum TFault { ScrFolder, TxtFolder, UninstFolder, UninstHeld, TxtReadOnly, EntryLocked };
    const char* const names[] = {"a folder in the way of the screensaver", "a folder in the way of the readme",
                                 "a folder in the way of the uninstaller", "the older uninstaller held open",
                                 "the older readme read-only", "an entry that cannot be written"};
    for (bool upgrade : {false, true}) {
        for (TFault fault : {ScrFolder, TxtFolder, UninstFolder, UninstHeld, TxtReadOnly, EntryLocked}) {
            if ((fault == UninstHeld || fault == TxtReadOnly) && !upgrade) continue;  // only a file that exists
            SCOPED_TRACE(std::string(upgrade ? "upgrade, " : "first installation, ") + names[fault]);
            Empty(dir);
            LockKey(entry.Key(), false);
            DeleteRegTree(HKEY_LOCAL_MACHINE, entry.Key());
            SetCurrentScreenSaver("C:\\previous.scr");
            if (upgrade) PlaceOlderInstallation(dir, name, entry);
            const std::string base = dir + "\\" + name;
            const std::string blocked = fault == ScrFolder                            ? base + ".scr"
                                        : fault == TxtFolder || fault == TxtReadOnly ? base + ".txt"
                                                                                     : base + "Uninst.exe";
            if (fault <= UninstFolder) {
                DeleteFileA(blocked.c_str());
                ASSERT_TRUE(CreateDirectoryA(blocked.c_str(), nullptr));
            }
            if (fault == TxtReadOnly) SetFileAttributesA(blocked.c_str(), FILE_ATTRIBUTE_READONLY);
            if (fault == EntryLocked) {
                ASSERT_TRUE(LockKey(entry.Key(), true));
            }
            const TState before = Snapshot(dir, entry);
            HANDLE holder = INVALID_HANDLE_VALUE;
            if (fault == UninstHeld) {
                holder = CreateFileA(blocked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
                ASSERT_NE(holder, INVALID_HANDLE_VALUE);
            }
            EXPECT_EQ(InstallSilently(setup, dir), 3);
            if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
            const TState after = Snapshot(dir, entry);
            EXPECT_TRUE(after == before) << "before: " << Describe(before) << "\nafter: " << Describe(after);
            if (fault == TxtReadOnly) {
                EXPECT_NE(GetFileAttributesA(blocked.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
            }
        }
    }
    LockKey(entry.Key(), false);
    {
        SCOPED_TRACE("an upgrade from a copy whose screensaver was damaged after it was built: exit 2");
        Bytes bytes = ReadBytes(setup);
        for (size_t i = bytes.size() - 120000; i < bytes.size() - 119900; ++i) bytes[i] ^= 0x5A;
        const std::string damaged = WindowsPath(temp.File("damaged.exe"));
        testing_support::WriteFile(damaged, bytes);
        Empty(dir);
        DeleteRegTree(HKEY_LOCAL_MACHINE, entry.Key());
        PlaceOlderInstallation(dir, name, entry);
        const TState before = Snapshot(dir, entry);
        EXPECT_EQ(InstallSilently(damaged, dir), 2);
        const TState after = Snapshot(dir, entry);
        EXPECT_TRUE(after == before) << "before: " << Describe(before) << "\nafter: " << Describe(after);
    }
    SCOPED_TRACE("then without a fault, over the older installation: the new files, and only they");
    Empty(dir);
    PlaceOlderInstallation(dir, name, entry);
    ASSERT_EQ(InstallSilently(setup, dir), 0);
    TInstalled installed{dir + "\\", name, Guid("undo"), true};
    installed.Publisher = "New Co";
    installed.Version = "2.0";
    ExpectInstalledFiles(installed);
    EXPECT_EQ(DirectoryNames(dir), (std::vector<std::string>{name + ".scr", name + ".txt", name + "Uninst.exe"}));
    EXPECT_EQ(CurrentScreenSaver(), ShortPath(installed.Scr()));
    EXPECT_EQ(entry.Text("Comments"), "kept as it is") << "a value the installer does not write stays";
    EXPECT_EQ(entry.Number("EstimatedSize") > 7, true);
}

// A drive too small for the uninstaller (the small drive K:): the older installation there and
// the setting unchanged, no scratch file left.
TEST(WizardFullDisk, UninstallerThatDoesNotFitLeavesTheOlderInstallation) {
    if (GetDriveTypeA("K:\\") == DRIVE_NO_ROOT_DIR)
        GTEST_SKIP() << "no small drive K: here (the test environment could not mount one)";
    const std::string name = "KestrinTight";
    const std::string dir = "K:\\tight";
    CreateDirectoryA(dir.c_str(), nullptr);
    TUninstallEntry entry(name);
    Empty(dir);
    PlaceOlderInstallation(dir, name, entry);
    // The screensaver and the readme fit; the uninstaller (over 128 KB) does not.
    const std::string setup = PackInstaller(
        "tight", "guid = \"" + Guid("tight") + "\"\nscr_name = '" + name + "'\nscr = '" + BuildFile("fixtures/tiny.exe") +
                     "'\nreadme = '" + PayloadFile("readme.txt") + "'\n" + IconLine());
    const TState before = Snapshot(dir, entry);
    EXPECT_EQ(InstallSilently(setup, dir), 3);
    const TState after = Snapshot(dir, entry);
    EXPECT_TRUE(after == before) << "before: " << Describe(before) << "\nafter: " << Describe(after);
    Empty(dir);
    RemoveDirectoryA(dir.c_str());
}

// A 40 MB installation over an older one, killed at five moments: each file is the older or the
// new one, whole, whatever the moment; the next run installs and leaves only the three files.
TEST(WizardLargePayload, KilledAtAnyMomentLeavesOldOrNewFilesAndTheNextRunFinishes) {
    const std::string name = "KestrinKilled";
    TempDir temp;
    const std::string scr = LargeScreensaver(temp, 40u << 20, true);
    const std::string setup = PackInstaller(
        "killed", "guid = \"" + Guid("killed") + "\"\nscr_name = '" + name + "'\nscr = '" + scr + "'\nreadme = '" +
                      PayloadFile("readme.txt") + "'\n" + IconLine());
    TUninstallEntry entry(name);
    const std::string dir = WindowsPath(temp.File("target"));
    CreateDirectoryA(dir.c_str(), nullptr);
    const Bytes newReadme = PayloadBytes("readme.txt");
    // The moments spread from 0.25 s over what one whole run takes here (at most 1.5 s), so that
    // they fall into the writing, the moves and the registry alike.
    PlaceOlderInstallation(dir, name, entry);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(InstallSilently(setup, dir), 0);
    const int whole = int(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    const int last = std::clamp(whole, 300, 1500);
    std::printf("[moment] one whole run takes %d ms\n", whole);
    for (int ms : {250, 250 + (last - 250) / 4, 250 + (last - 250) / 2, 250 + (last - 250) * 3 / 4, last}) {
        SCOPED_TRACE("killed after " + std::to_string(ms) + " ms");
        Empty(dir);
        PlaceOlderInstallation(dir, name, entry);
        {
            TProcess process(setup, AsAdmin(Account()) + " /S /D=" + dir);
            Sleep(ms);
        }  // ended here if still running
        const std::string base = dir + "\\" + name;
        const bool scrNew = SameFiles(base + ".scr", scr);
        EXPECT_TRUE(scrNew || ReadBytes(base + ".scr") == ToBytes("MZ the older screensaver"));
        const Bytes txt = ReadBytes(base + ".txt");
        EXPECT_TRUE(txt == newReadme || txt == ToBytes("the older readme"));
        const Bytes uninst = ReadBytes(base + "Uninst.exe");
        const bool uninstNew = uninst != ToBytes("MZ the older uninstaller");
        if (uninstNew) ExpectUninstaller(base + "Uninst.exe", Guid("killed"), true);
        std::printf("[moment] killed after %d ms: screensaver %s, readme %s, uninstaller %s, %u names in the folder\n",
                    ms, scrNew ? "new" : "old", txt == newReadme ? "new" : "old", uninstNew ? "new" : "old",
                    unsigned(DirectoryNames(dir).size()));
        ASSERT_EQ(InstallSilently(setup, dir), 0);
        EXPECT_TRUE(SameFiles(base + ".scr", scr));
        EXPECT_EQ(ReadBytes(base + ".txt"), newReadme);
        ExpectUninstaller(base + "Uninst.exe", Guid("killed"), true);
        EXPECT_EQ(DirectoryNames(dir), (std::vector<std::string>{name + ".scr", name + ".txt", name + "Uninst.exe"}));
        EXPECT_EQ(CurrentScreenSaver(), ShortPath(base + ".scr"));
    }
}

// 600 MB (KESTRIN_LARGE_MB for another size): more than the installer could ever hold before (it
// held the whole screensaver, and refused one above 512 MB as damaged), and far more than it may
// use now. Installed silently, then through the wizard, intact each time.
TEST(WizardLargePayload, ScreensaverLargerThanTheInstallersMemoryInstallsBothWays) {
    const std::string name = "KestrinLarge";
    TempDir temp;
    const char* mb = std::getenv("KESTRIN_LARGE_MB");
    const uint64_t size = uint64_t(mb ? std::atoi(mb) : 600) << 20;
    const auto start = std::chrono::steady_clock::now();
    const std::string scr = LargeScreensaver(temp, size, false);
    const std::string setup = LargeInstaller("large", name, scr);
    const auto built = std::chrono::steady_clock::now();
    TUninstallEntry entry(name);
    const std::string silentDir = WindowsPath(temp.File("silent"));
    ASSERT_EQ(InstallSilently(setup, silentDir), 0);
    EXPECT_TRUE(SameFiles(silentDir + "\\" + name + ".scr", scr));
    DeleteFileA((silentDir + "\\" + name + ".scr").c_str());
    const auto silent = std::chrono::steady_clock::now();

    const std::string wizardDir = WindowsPath(temp.File("wizard"));
    CreateDirectoryA(wizardDir.c_str(), nullptr);
    {
        TRun run(setup, AsAdmin(Account()) + " /D=" + wizardDir);
        const TWizard& w = run.Wizard;
        ASSERT_EQ(w.Page(), TPage::Welcome) << w.Describe();
        w.Click(TControl::Next);
        ASSERT_EQ(w.Page(), TPage::Options) << w.Describe();
        w.PostClick(TControl::Next);
        ASSERT_TRUE(w.WaitForPage(TPage::Finish, ScaledWait(120000))) << w.Describe();
        w.Click(TControl::Next);
        EXPECT_EQ(run.Process.Wait(), 0);
    }
    EXPECT_TRUE(SameFiles(wizardDir + "\\" + name + ".scr", scr));
    const auto wizard = std::chrono::steady_clock::now();
    auto seconds = [](auto a, auto b) { return std::chrono::duration<double>(b - a).count(); };
    std::printf("[large] %u MB: made and packed in %.1f s, installed silently and compared in %.1f s, "
                "through the wizard in %.1f s\n",
                unsigned(size >> 20), seconds(start, built), seconds(built, silent), seconds(silent, wizard));
}
