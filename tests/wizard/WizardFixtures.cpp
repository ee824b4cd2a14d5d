#include "WizardFixtures.h"
#include "system/uUtils.h"
#include <gtest/gtest.h>
#include <cctype>
#include <filesystem>
#include <memory>
#include <regex>

using namespace testing_support;

namespace wizard {

namespace {

const char PlayerClassKey[] = "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}";
// A subkey of PlayerClassKey, so deleting the class tree also removes this server registration.
const char PlayerServerKey[] = "CLSID\\{D27CDB6E-AE6D-11cf-96B8-444553540000}\\InprocServer32";
const char ViewerClass[] = "KestrinWizardTestText";
const char BrowsersKey[] = "Software\\Clients\\StartMenuInternet";
const char BrowserName[] = "KestrinWizardTestBrowser";
const char DesktopKey[] = "Control Panel\\Desktop";

std::string Bin(const std::string& relative) { return BuildFile(relative); }

std::string WindowsPathOf(const std::filesystem::path& p) { return WindowsPath(NativePath(p)); }

// Runs a console tool to its end; its output when `output` is given. Returns the exit code.
int RunTool(const std::string& command, std::string* output = nullptr) {
    // The inherit flag is TRUE so the child can write to the pipe's write end; the read end is
    // made non-inheritable just below, so only this process holds it.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0)) return -1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi = {};
    std::string line = command;
    // CreateProcessA may write into its command line, hence the mutable copy in `line`. Handle
    // inheritance must be on for the pipe to reach the child.
    BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                  &si, &pi);
    // The parent's copy of the write end must be closed before reading: otherwise ReadFile never
    // sees end of file, because this process would still hold a writer.
    CloseHandle(writeEnd);
    std::string text;
    if (started) {
        char buffer[4096];
        DWORD n = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0) text.append(buffer, n);
    }
    CloseHandle(readEnd);
    if (!started) return -1;
    // At most two minutes; if the tool is still running then, GetExitCodeProcess reports
    // STILL_ACTIVE as the code.
    WaitForSingleObject(pi.hProcess, 120000);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    if (output) *output = text;
    return static_cast<int>(code);
}

// Splits a log into lines on '\n' and drops every '\r'. Only lines ended by '\n' are returned:
// "a\r\nb" gives just "a". A missing file gives an empty list if ReadBytes returns no bytes.
std::vector<std::string> LogLines(const std::string& file) {
    std::vector<std::string> lines;
    std::string line;
    for (uint8_t c : ReadBytes(file)) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += static_cast<char>(c);
        }
    }
    return lines;
}

// Everything the run shares, made before the first test and taken away after the last.
struct TShared : ::testing::Environment {
    std::unique_ptr<TempDir> Root;
    std::unique_ptr<TSavedValue> ScreenSaver, TextClass, Browser;
    std::unique_ptr<TScratchKey> Player, Viewer, BrowserEntry;
    // Maps an installer key to the Setup.exe path already packed for it in this run.
    std::map<std::string, std::string> Installers;

    void SetUp() override {
        Root = std::make_unique<TempDir>();
        ScreenSaver = std::make_unique<TSavedValue>(HKEY_CURRENT_USER, DesktopKey, "SCRNSAVE.EXE");
        Player = std::make_unique<TScratchKey>(HKEY_CLASSES_ROOT, PlayerClassKey);
        RegisterPlayerControl(TPlayerControl::New);

        std::filesystem::create_directories(Root->Path() / "payload");
        std::filesystem::create_directories(Root->Path() / "viewer");
        // kestrin-pack takes only a Windows program as the screensaver: a test program with a
        // random tail.
        Bytes scr = ReadBytes(Bin("tests/wizard/wizard_recorder.exe"));
        // The screensaver payload is the recorder program followed by 150000 random bytes, with a
        // fixed size and seed.
        const Bytes tail = RandomBytes(150000, 20240611);
        scr.insert(scr.end(), tail.begin(), tail.end());
        WriteFile(PayloadFile("saver.scr"), scr);
        WriteFile(PayloadFile("readme.txt"), ToBytes("Kestrin wizard test readme\r\nsecond line\r\n"));
        WriteFile(PayloadFile("icon.ico"), ReadFile(SourceFile("demo/files/icon.ico")));

        // The readme opens through the shell: its open verb for .txt files is a recorder.
        const std::string viewer = WindowsPathOf(Root->Path() / "viewer" / "readme_viewer.exe");
        CopyFileA(Bin("tests/wizard/wizard_recorder.exe").c_str(), viewer.c_str(), FALSE);
        TextClass = std::make_unique<TSavedValue>(HKEY_CLASSES_ROOT, ".txt", "");
        Viewer = std::make_unique<TScratchKey>(HKEY_CLASSES_ROOT, ViewerClass);
        // The class's open command runs the recorder copy with the document path as its one
        // argument.
        WriteRegString(HKEY_CLASSES_ROOT, std::string(ViewerClass) + "\\shell\\open\\command", "",
                       "\"" + viewer + "\" \"%1\"");
        // Pointing the .txt default value at the test class sends the wizard's readme through the
        // recorder. TextClass saved the previous value first.
        WriteRegString(HKEY_CLASSES_ROOT, ".txt", "", ViewerClass);

        CopyFileA(Bin("tests/wizard/wizard_recorder.exe").c_str(), BrowserProgram().c_str(), FALSE);
        Browser = std::make_unique<TSavedValue>(HKEY_LOCAL_MACHINE, BrowsersKey, "");
        BrowserEntry = std::make_unique<TScratchKey>(HKEY_LOCAL_MACHINE, std::string(BrowsersKey) + "\\" + BrowserName);
        WriteRegString(HKEY_LOCAL_MACHINE, BrowserEntry->Path() + "\\shell\\open\\command", "",
                       "\"" + BrowserProgram() + "\"");
        // The StartMenuInternet default value names the test browser. Its previous value was saved
        // into Browser just above.
        WriteRegString(HKEY_LOCAL_MACHINE, BrowsersKey, "", BrowserName);
    }

    void TearDown() override {
        // Release order: the .txt and browser default values before the keys they point at, then
        // the player registration and the screen saver value, and the temporary root last.
        TextClass.reset();
        Viewer.reset();
        Browser.reset();
        BrowserEntry.reset();
        Player.reset();
        ScreenSaver.reset();
        Root.reset();
    }

    std::filesystem::path RootPath() const { return Root->Path(); }
};

// Runs during static initialization. gtest takes ownership of the environment, and the pointer
// stays valid for the whole process. Root and the other holders exist only from SetUp on, so the
// helpers that use Shared work only inside tests.
TShared* const Shared = static_cast<TShared*>(::testing::AddGlobalTestEnvironment(new TShared));

}  // namespace

void KeepCurrentScreenSaver() { Shared->ScreenSaver->Keep(); }

bool UninstallEntryExists(const std::string& scrName) {
    TRegKey k;
    // The registry wrappers take UTF-8, so the ANSI scr name is converted before it becomes part
    // of the key path.
    return k.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + AnsiToUtf8(scrName),
                  KEY_QUERY_VALUE);
}

// 1041 is the Windows locale identifier for Japanese; any other system locale gets the English
// texts.
bool Japanese() { return GetSystemDefaultLCID() == 1041; }
std::string Lang() { return Japanese() ? "ja" : "en"; }

std::string PayloadFile(const std::string& name) { return WindowsPathOf(Shared->RootPath() / "payload" / name); }
Bytes PayloadBytes(const std::string& name) { return ReadBytes(PayloadFile(name)); }

std::string Guid(const std::string& key) {
    // The process id makes the guid differ between test runs: key "basic" in process 4242 gives
    // "{KestrinWizardTest-basic-4242}".
    return "{KestrinWizardTest-" + key + "-" + std::to_string(GetCurrentProcessId()) + "}";
}

std::string UninstallerSource() {
    const std::string source = Bin("uninstaller/Uninst.exe");
    // An empty string when the uninstaller build output cannot be read or is empty.
    return ReadBytes(source).empty() ? std::string() : source;
}

// Packs the manifest text into the key's own folder, once per run.
std::string PackInstaller(const std::string& key, const std::string& manifest) {
    // A key already packed in this run returns its earlier Setup.exe, even when a different
    // manifest is passed now. Each key therefore stands for one manifest.
    auto known = Shared->Installers.find(key);
    if (known != Shared->Installers.end()) return known->second;
    const std::filesystem::path dir = Shared->RootPath() / "installers" / key;
    std::filesystem::create_directories(dir);
    const std::string manifestFile = WindowsPathOf(dir / "manifest.toml");
    WriteFile(manifestFile, ToBytes(manifest));
    const std::string setup = WindowsPathOf(dir / "Setup.exe");
    std::string output;
    int code = RunTool("\"" + Bin("tools/pack/kestrin-pack.exe") + "\" build \"" + manifestFile + "\" -o \"" + setup +
                           "\" --stub \"" + Bin("src/wizard/Installer.exe") + "\"",
                       &output);
    // A failed build records a test failure but still goes on to copy the recorder, cache the path
    // and return it.
    EXPECT_EQ(code, 0) << "kestrin-pack build of " << key << ":\n" << output << "\nmanifest:\n" << manifest;
    // A recorder named rundll32.exe sits beside Setup.exe; RundllCalls reads the log that sits
    // next to it.
    CopyFileA(Bin("tests/wizard/wizard_recorder.exe").c_str(), WindowsPathOf(dir / "rundll32.exe").c_str(), FALSE);
    Shared->Installers[key] = setup;
    return setup;
}

namespace {
// The manifest's file names are relative to its folder: they become full paths here.
std::string WithFullPaths(const std::string& manifest, const std::filesystem::path& folder) {
    // Matches a file key with a double-quoted value at the start of a line. Example: readme =
    // "files/readme.txt" becomes readme = 'C:\...\demo\files\readme.txt'.
    static const std::regex fileLine(R"re(^(scr|readme|eula_file|left_image|top_image|uninstaller_icon)\s*=\s*"([^"]*)")re");
    std::string out;
    size_t start = 0;
    while (start < manifest.size()) {
        size_t end = manifest.find('\n', start);
        if (end == std::string::npos) end = manifest.size();
        const std::string line = manifest.substr(start, end - start);
        std::smatch m;
        if (std::regex_search(line, m, fileLine))
            out += m[1].str() + " = '" + WindowsPathOf(folder / m[2].str()) + "'\n";
        else
            out += line + "\n";
        // Every output line ends in '\n', so a manifest without a final newline gains one.
        start = end + 1;
    }
    return out;
}
}  // namespace

std::string BuildInstaller(const TInstallerBuild& build) {
    // The generated top-level keys come first, so tables in build.Manifest follow them and do not
    // swallow them.
    std::string manifest = "guid = \"" + Guid(build.Key) + "\"\n";
    manifest += "scr_name = '" + build.ScrName + "'\n";
    manifest += "scr = '" + PayloadFile("saver.scr") + "'\n";
    manifest += build.Manifest + "\n";
    return PackInstaller(build.Key, manifest);
}

std::string BuildDemoInstaller(const std::string& key, const std::string& extraLines) {
    const std::filesystem::path demo = EnvPath("KESTRIN_SOURCE_DIR") / "demo";
    const Bytes text = ReadFile(NativePath(demo / "manifest.toml"));
    std::string manifest = WithFullPaths(std::string(text.begin(), text.end()), demo);
    // Top-level keys go before the first table.
    const size_t table = manifest.find("\n[");
    // Inserted at the start of the line holding the first '[', or at the end when there is no
    // table. extraLines should end with a newline, because the table header follows it directly.
    manifest.insert(table == std::string::npos ? manifest.size() : table + 1, extraLines);
    return PackInstaller(key, manifest);
}

std::vector<std::string> RundllCalls(const std::string& installer) {
    // The folder is the installer path up to and including its last backslash. A path with no
    // backslash gives npos + 1 = 0, so the log is looked for in the current directory.
    return LogLines(installer.substr(0, installer.find_last_of('\\') + 1) + "rundll32.exe.log");
}

std::vector<std::string> ViewerCalls() {
    return LogLines(WindowsPathOf(Shared->RootPath() / "viewer" / "readme_viewer.exe.log"));
}

std::string BrowserProgram() { return WindowsPathOf(Shared->RootPath() / "viewer" / "browser.exe"); }
std::vector<std::string> BrowserCalls() { return LogLines(BrowserProgram() + ".log"); }

void ForgetCalls(const std::string& installer) {
    // Deleting the three recorder logs means later *Calls reads show only what happened after this
    // call.
    DeleteFileA((BrowserProgram() + ".log").c_str());
    DeleteFileA((installer.substr(0, installer.find_last_of('\\') + 1) + "rundll32.exe.log").c_str());
    DeleteFileA(WindowsPathOf(Shared->RootPath() / "viewer" / "readme_viewer.exe.log").c_str());
}

std::string Account() {
    char name[256];
    DWORD size = sizeof name;
    // An empty string when GetUserNameA fails, for example when the name does not fit the 256-byte
    // buffer.
    return GetUserNameA(name, &size) ? std::string(name) : std::string();
}

std::string WindowsDirectory() {
    char buffer[MAX_PATH];
    UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
    std::string dir(buffer, n);
    // Always ends in a backslash, so file names can be appended directly: "C:\Windows" becomes
    // "C:\Windows\".
    if (dir.empty() || dir.back() != '\\') dir += '\\';
    return dir;
}

std::string ShortPath(const std::string& path) {
    char buffer[MAX_PATH];
    DWORD n = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    // A result of MAX_PATH or more is the buffer size the call needed, so that case and failure
    // (0) both give an empty string.
    return n > 0 && n < MAX_PATH ? std::string(buffer, n) : std::string();
}

std::string Upper(std::string text) {
    // Each char is cast to unsigned char because std::toupper is undefined for negative values,
    // which ANSI bytes above 0x7F become.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The registry wrappers speak UTF-8; these helpers the tests' ANSI.
std::string CurrentScreenSaver() { return Utf8ToAnsi(ReadRegString(HKEY_CURRENT_USER, DesktopKey, "SCRNSAVE.EXE")); }
void SetCurrentScreenSaver(const std::string& value) {
    WriteRegString(HKEY_CURRENT_USER, DesktopKey, "SCRNSAVE.EXE", AnsiToUtf8(value));
}

void RegisterPlayerControl(TPlayerControl::TBuild build) {
    // The whole class tree is removed first, so None leaves no registration at all and Old or New
    // start from an empty key.
    DeleteRegTree(HKEY_CLASSES_ROOT, PlayerClassKey);
    if (build == TPlayerControl::None) return;
    const std::string file =
        Bin(build == TPlayerControl::New ? "tests/system/fixtures/standin_New.dll" : "tests/system/fixtures/standin_Old.dll");
    WriteRegString(HKEY_CLASSES_ROOT, PlayerServerKey, "", file);
    WriteRegString(HKEY_CLASSES_ROOT, PlayerServerKey, "ThreadingModel", "Apartment");
}

TPlayerControl::TPlayerControl(TBuild build) { RegisterPlayerControl(build); }
// Restores the "New" registration that the shared SetUp made, whatever build this object
// registered.
TPlayerControl::~TPlayerControl() { RegisterPlayerControl(New); }

TUninstallEntry::TUninstallEntry(const std::string& scrName)
    : FKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + AnsiToUtf8(scrName)) {}

bool TUninstallEntry::Exists() const {
    TRegKey k;
    return k.Open(HKEY_LOCAL_MACHINE, FKey.Path(), KEY_QUERY_VALUE);
}

std::string TUninstallEntry::Text(const std::string& value) const {
    return Utf8ToAnsi(ReadRegString(HKEY_LOCAL_MACHINE, FKey.Path(), value));
}

DWORD TUninstallEntry::Type(const std::string& value) const {
    TRegKey k;
    if (!k.Open(HKEY_LOCAL_MACHINE, FKey.Path(), KEY_QUERY_VALUE)) return REG_NONE;
    DWORD type = REG_NONE, size = 0;
    // Passes no data buffer, so only the value's type is fetched. REG_NONE when the key or the
    // value is missing.
    return RegQueryValueExA(k.Handle(), value.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS ? type : REG_NONE;
}

DWORD TUninstallEntry::Number(const std::string& value) const {
    TRegKey k;
    // 0xFFFFFFFF is what the caller gets when the key cannot be opened.
    DWORD type = 0, data = 0xFFFFFFFF, size = sizeof data;
    if (!k.Open(HKEY_LOCAL_MACHINE, FKey.Path(), KEY_QUERY_VALUE)) return data;
    k.QueryValue(value, type, &data, size);
    return data;
}

namespace {
const wchar_t UninstallRootW[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

std::string ReadRegStringUtf8(HKEY root, const std::wstring& key, const std::string& value) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return "<none>";
    std::wstring data(2048, L'\0');
    DWORD type = 0, size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    const LONG r = RegQueryValueExW(k, WideText(value).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
    RegCloseKey(k);
    if (r != ERROR_SUCCESS || type != REG_SZ) return "<none>";
    // The returned size is in bytes. Trailing NULs are stripped because registry string data may
    // or may not include its terminator.
    data.resize(size / sizeof(wchar_t));
    while (!data.empty() && data.back() == L'\0') data.pop_back();
    return Utf8Text(data);
}
}  // namespace

TUninstallEntryUtf8::TUninstallEntryUtf8(const std::string& scrName) : FKey(UninstallRootW + WideText(scrName)) {
    // Deleting the key at construction means a leftover entry from an earlier run cannot make
    // Exists true before the installer has run.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, FKey.c_str());
}

TUninstallEntryUtf8::~TUninstallEntryUtf8() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, FKey.c_str()); }

bool TUninstallEntryUtf8::Exists() const {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, FKey.c_str(), 0, KEY_QUERY_VALUE, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

std::string TUninstallEntryUtf8::Text(const std::string& value) const {
    return ReadRegStringUtf8(HKEY_LOCAL_MACHINE, FKey, value);
}

std::string CurrentScreenSaverUtf8() {
    return ReadRegStringUtf8(HKEY_CURRENT_USER, L"Control Panel\\Desktop", "SCRNSAVE.EXE");
}

std::vector<std::string> UninstallerList() {
    std::string output;
    // Bare program name, so CreateProcess searches for it in its usual places. The exit code is
    // ignored, and a failed start gives an empty list.
    RunTool("uninstaller.exe --list", &output);
    return ShownLines(output);
}

std::vector<std::string> DirectoryNames(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    // Appends "*" or "\*" depending on whether the directory already ends in a backslash.
    HANDLE find = FindFirstFileA((directory + (directory.back() == '\\' ? "*" : "\\*")).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        std::string n = data.cFileName;
        if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // Sorted byte-wise, so the order does not depend on the order the file system enumerates names
    // in. A missing directory gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> DirectoryNamesUtf8(const std::string& directory) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(WideText(directory + (directory.back() == '\\' ? "*" : "\\*")).c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string n = Utf8Text(data.cFileName);
        if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

Bytes ReadBytesUtf8(const std::string& path) {
    Bytes bytes;
    HANDLE f = CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    uint8_t buffer[65536];
    DWORD n = 0;
    while (::ReadFile(f, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    CloseHandle(f);
    return bytes;
}

std::string ShortPathUtf8(const std::string& path) {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetShortPathNameW(WideText(path).c_str(), buffer, MAX_PATH);
    // Unlike ShortPath, a failure returns the original path rather than an empty string.
    return n > 0 && n < MAX_PATH ? Utf8Text(std::wstring(buffer, n)) : path;
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    // False for directories as well as for missing paths.
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

Bytes ReadBytes(const std::string& path) { return ReadFile(path); }

// ---- texts ------------------------------------------------------------------------------------

namespace {
std::vector<std::string> Ansi(std::initializer_list<const char*> lines) {
    std::vector<std::string> out;
    // Each UTF-8 literal becomes one expected line in the ANSI code page the windows answer in.
    for (const char* l : lines) out.push_back(Utf8ToAnsi(l));
    return out;
}

// One entry per wizard text. Vector fields hold the lines a panel shows, in the form ShownLines
// gives, so they can be compared with LinesOf. Japanese texts are converted to ANSI, and English
// ones are plain ASCII and kept as written.
TTexts MakeTexts() {
    TTexts t;
    auto a = [](const char* utf8) { return Utf8ToAnsi(utf8); };
    if (Japanese()) {
        t.DefaultCaption = a("Kestrin スクリーンセーバー\u3000インストーラー");
        t.Back = a("< 戻る（&B）");
        t.Next = a("次へ(&N) >");
        t.Install = a("インストール(&N)");
        t.Finish = a("完了(&N)");
        t.Quit = a("終了(&N)");
        t.Cancel = a("キャンセル");
        t.WelcomeTitle = Ansi({"スクリーンセーバー インストール ウィザードへようこそ"});
        t.WelcomeHint = Ansi({"スクリーンセーバーをインストールするには [次へ] を終了するには",
                              "[キャンセル] をクリックしてください"});
        t.LicenceExplain = Ansi({"使用許諾契約書を注意深くお読み下さい。使用許諾契約に同意していただくことにより本ソフトウェア"
                                 "をインストールすることができます"});
        t.OptionsExplain = Ansi({"スクリーンセーバーのインストールオプションを指定します"});
        t.PathCaution = Ansi({"特に必要が無い限り変更しないで下さい",
                              "変更すると「画面のプロパティ」にスクリーンセーバーが表示されない場合があります"});
        t.FinishText = Ansi({"[完了] を押してウィザードを終了します"});
        t.FailureHint = Ansi({"[終了] を押してウィザードを終了します"});
        t.Agree = a("使用許諾契約に同意する");
        t.Disagree = a("使用許諾契約に同意しない");
        t.ChangePath = a("インストール先を変更する(&I)");
        t.Browse = a("参照(&R)...");
        t.SetCurrent = a("このスクリーンセーバーを現在のスクリーンセーバーに設定する(&T)");
        t.ShowReadme = a("ReadMe.txt を読む(&R)");
        t.OpenSettings = a("画面のプロパティを開く(&P)");
        t.SelectDirectory = a("インストール先を選択してください");
        t.WriteFailure = a("スクリーンセーバーの書き出しに失敗しました");
        t.InvalidData = a("不正なデータです");
        t.DisplayNameSuffix = a("スクリーンセーバー");
        t.SetManually = Ansi({"スクリーンセーバーを設定できませんでした", "画面のプロパティを開いて手動で設定してください"});
        t.ScreensaverActive =
            Ansi({"スクリーンセーバーが動作しています", "インストールするには画面のプロパティを閉じてください"});
        t.FlashMissing = Ansi({"Flash Player ActiveX が見つからないかバージョンが古いため実行できません"});
    } else {
        t.DefaultCaption = "Kestrin Screensaver Installer";
        t.Back = "< Back (&B)";
        t.Next = "Next (&N) >";
        t.Install = "Install (&N)";
        t.Finish = "Finish (&N)";
        t.Quit = "Quit (&N)";
        t.Cancel = "Cancel (&C)";
        t.WelcomeTitle = {"Welcome to the Screensaver Installation Wizard"};
        t.WelcomeHint = {"To continue with screensaver installation, click [Next]. To quit, click [Cancel]."};
        t.LicenceExplain = {"Please read the following licensing agreement carefully. To install this software, you "
                            "must accept this agreement."};
        t.OptionsExplain = {"Designates the screensaver's installation option."};
        t.PathCaution = {"Do not change the installation directory unless absolutely necessary.Changing the directory "
                         "may result in the screensaver not being displayed in screen property."};
        t.FinishText = {"To exit the Wizard, click [Finish]."};
        t.FailureHint = {"To exit Wizard, click [Quit]"};
        t.Agree = "I accept the license agreement";
        t.Disagree = "I do not accept the license agreement";
        t.ChangePath = "Change installation directory (&I)";
        t.Browse = "&reference...";
        t.SetCurrent = "Set this screensaver as your default screensaver (&T)";
        t.ShowReadme = "Open ReadMe.txt (&R)";
        t.OpenSettings = "Open screen property (&P)";
        t.SelectDirectory = "Select a directory for installation.";
        t.WriteFailure = "Screensaver write failure.";
        t.InvalidData = "Invalid Data!";
        t.DisplayNameSuffix = " Screensaver";
        t.SetManually = {"The installer was not able to set the screen saver. ",
                         "Please open screen property and set it manually."};
        t.ScreensaverActive = {"Screensaver is active.", "Close screen property to install."};
        t.FlashMissing = {"Unable to find Flash Player ActiveX or a recent version."};
    }
    return t;
}
}  // namespace

const TTexts& Texts() {
    // A function-local static, so the texts are built once, on the first call, for the locale seen
    // then.
    static const TTexts texts = MakeTexts();
    return texts;
}

std::string TTexts::Welcome(const std::string& scrName) const {
    // scrName is spliced in unconverted, so callers pass it already in ANSI; only the fixed
    // Japanese parts go through Utf8ToAnsi.
    return Japanese() ? Utf8ToAnsi("このウィザードを使用して、") + scrName +
                            Utf8ToAnsi("スクリーンセーバーをコンピュータにインストールできます")
                      : "This wizard installs " + scrName + " screensaver on your computer.";
}

std::vector<std::string> TTexts::DirectoryMissing(const std::string& directory) const {
    // Two shown lines: the missing directory, then the general failure line.
    if (Japanese())
        return {Utf8ToAnsi("インストール先ディレクトリ(") + directory + Utf8ToAnsi(")が存在しません"),
                Utf8ToAnsi("インストールに失敗しました")};
    return {"Installation directory (" + directory + ") does not exist.", "Installation failed."};
}

std::string TTexts::VersionRequired(const std::string& version) const {
    return Japanese() ? Utf8ToAnsi("バージョン ") + version + Utf8ToAnsi(" 以降が必要です")
                      : "Version " + version + " or higher required";
}

}  // namespace wizard
