/*
 * Turns the uninstaller's command line and its own path into decisions, then does the removal.
 * ParseArguments yields TArguments; InstallationFromPath derives directory and name from the path;
 * DecideRights asks the TRightsSystem interface, which TSystemRights forwards to the system
 * functions, whether to go on, relaunch elevated with ElevatedParameters, or refuse.
 * RemoveInstallation then deletes files, the screensaver setting and the Uninstall key, returning
 * what stayed.
 */
#include "uninstaller/uUninstall.h"
#include "base/CodePage.h"
#include "base/FileOps.h"
#include "container/uExeAdder.h"
#include "container/uInstallerContract.h"
#include "startup/uAdministrator.h"
#include "startup/uSecurityUtils.h"
#include "startup/uStartup.h"
#include "win32/uFindFile.h"
#include "win32/uWindowsVersion.h"
#include "system/uPathUtils.h"
#include "system/uSetScreenSaver.h"
#include "system/uUtils.h"
#include <cstdlib>

namespace {

// Case-insensitive under the system locale; lengths are passed, so the strings need no terminator.
bool SameText(const std::string& a, const std::string& b) {
    const std::wstring wa = WideText(a), wb = WideText(b);
    return CompareStringW(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, wa.data(), int(wa.size()), wb.data(),
                          int(wb.size())) == CSTR_EQUAL;
}

// The file name as the directory lists it: a program started by its short path learns its long name.
std::string LongFileName(const std::string& path) {
    // A path ending in a short form such as FOO~1.EXE yields the long name; when the file is not
    // found, the path's last component is used as it stands.
    const TFindFile found(path);
    if (!found.Found()) return path.substr(path.find_last_of("\\/:") + 1);
    return found.FileName();
}

std::string ReadUninstallString(const std::string& key) {
    TRegKey k;
    std::string text;
    // A missing key or value, or a failed read, gives an empty text, which RemoveInstallation
    // passes to CommandNamesProgram.
    if (!k.Open(HKEY_LOCAL_MACHINE, key, KEY_QUERY_VALUE) || !k.QueryText(UninstallStringValue, 2048, text)) return "";
    return Trim(text);
}

// Where the installer may have made the screensaver current: the user's hive on the NT family,
// SYSTEM.INI on systems before 6.0.
std::vector<DWORD> SettingPlaces() {
    std::vector<DWORD> places;
    // Both places apply on NT before 6.0, only the NT one from 6.0 on, and only SYSTEM.INI on the
    // other family.
    if (WindowsVersion().Platform == VER_PLATFORM_WIN32_NT) places.push_back(VER_PLATFORM_WIN32_NT);
    if (WindowsVersion().Major < 6) places.push_back(VER_PLATFORM_WIN32_WINDOWS);
    return places;
}
}  // namespace

// /AsAdmin and /Cleanup count only as the first parameter and are case-sensitive; their values
// take fixed positions, and /S and /LOG= are looked for in everything after them. E.g. /Cleanup
// 1234 "C:\S\x.exe" /S sets Cleanup, WaitHandle 1234, Original and Silent.
TArguments ParseArguments(const std::string& commandLine) {
    TArguments args;
    const int count = ParamCount(commandLine);
    int first = 1;
    const std::string head = ParamStr(commandLine, 1);
    if (head == "/AsAdmin") {
        args.AsAdmin = true;
        args.Account = ParamStr(commandLine, 2);
        first = 3;
    } else if (head == "/Cleanup") {
        args.Cleanup = true;
        args.WaitHandle = static_cast<uintptr_t>(std::strtoul(ParamStr(commandLine, 2).c_str(), nullptr, 10));
        args.Original = ParamStr(commandLine, 3);
        first = 4;
    }
    for (int i = first; i <= count; ++i) {
        const std::string arg = ParamStr(commandLine, i);
        if (SameText(arg, SilentSwitch)) args.Silent = true;
        // The switch's length without its terminator; the argument must be longer, so an empty
        // file name is ignored, and a later /LOG= replaces an earlier one.
        const size_t n = sizeof LogSwitch - 1;
        if (arg.size() > n && SameText(arg.substr(0, n), LogSwitch)) args.LogFile = arg.substr(n);
    }
    return args;
}

std::string ElevatedParameters(const std::string& accountName, bool silent, const std::string& logFile) {
    // The log switch and path are quoted together, e.g. "/LOG=C:\a b.txt", so a blank in the path
    // survives the relaunch.
    return RelaunchParameters(accountName) + (silent ? std::string(" ") + SilentSwitch : "") +
           (logFile.empty() ? "" : " \"" + std::string(LogSwitch) + logFile + "\"");
}

std::string TInstallation::ScrPath() const { return Dir + ScrFileName(Name); }
std::string TInstallation::TxtPath() const { return Dir + ReadmeFileName(Name); }
std::string TInstallation::UninstallKey() const { return UninstallKeyPath(Name); }

bool InstallationFromPath(const std::string& exePath, TInstallation& installation) {
    const size_t slash = exePath.find_last_of("\\/:");
    const std::string file = LongFileName(exePath);
    const size_t n = sizeof UninstallerSuffix - 1;
    if (file.size() <= n || !SameText(file.substr(file.size() - n), UninstallerSuffix)) return false;
    // Dir comes from the path as given, Name from the long file name; without a separator Dir is
    // empty.
    installation.Dir = slash == std::string::npos ? std::string() : exePath.substr(0, slash + 1);
    installation.Name = file.substr(0, file.size() - n);
    installation.Uninstaller = exePath;
    return true;
}

std::string ReadGuid(const std::string& exePath) {
    std::string guid;
    ReadItemText(exePath, ItemName::Guid, guid);
    return guid;
}

bool CommandNamesProgram(const std::string& command, const std::string& program) {
    const std::string text = Trim(command);
    if (!text.empty() && text[0] == '"') return SamePath(UnquoteStr(text, '"'), program);
    // Unquoted, the path may itself hold blanks: every stretch up to a blank is a candidate.
    for (size_t end = 0; end != std::string::npos;) {
        // E.g. C:\Program Files\x.exe /S tries C:\Program, then C:\Program Files\x.exe, then the
        // whole text; each search starts past the previous blank.
        end = text.find(' ', end + 1);
        if (SamePath(text.substr(0, end), program)) return true;
    }
    return false;
}

unsigned TSystemRights::WindowsMajorVersion() { return WindowsVersion().Major; }
bool TSystemRights::IsElevated() { return ::IsElevated(); }
bool TSystemRights::GetCurrentUserAccount(std::string& domain, std::string& accountName) {
    return ::GetCurrentUserAccount(domain, accountName);
}
bool TSystemRights::RunAsAdminAndWait(const std::string& exe, const std::string& parameters, DWORD& exitCode) {
    return ::RunAsAdminAndWait(exe, parameters, exitCode);
}

TRights DecideRights(const TArguments& args, const std::string& exePath, TRightsSystem& system) {
    TRights rights;
    // A relaunched instance that is not elevated stays Refused instead of relaunching again;
    // Account comes only from this argument.
    if (args.AsAdmin) {
        // The relaunched instance: elevation was granted, or the system ran it without.
        if (system.IsElevated()) {
            rights.Outcome = TRights::Granted;
            rights.Account = args.Account;
        }
        return rights;
    }
    if (system.IsElevated()) {
        rights.Outcome = TRights::Granted;
        return rights;
    }
    // Before 6.0, or when the account lookup or the elevated run fails, the default Refused is
    // returned; ExitCode is filled by the wait.
    std::string domain, account;
    if (system.WindowsMajorVersion() >= 6 && system.GetCurrentUserAccount(domain, account) &&
        system.RunAsAdminAndWait(exePath, ElevatedParameters(account, args.Silent, args.LogFile), rights.ExitCode))
        rights.Outcome = TRights::Relaunched;
    return rights;
}

std::vector<std::string> RemoveInstallation(const TInstallation& installation, const std::string& accountName) {
    const std::string scr = installation.ScrPath(), key = installation.UninstallKey();
    // Decided while the screensaver file exists: the setting holds its short form.
    std::vector<DWORD> settings;
    for (DWORD place : SettingPlaces())
        if (SamePath(GetScreenSaver(accountName, place), scr)) settings.push_back(place);
    // Read before any deletion; a key whose command names another program is left in place.
    const bool keyIsOurs = CommandNamesProgram(ReadUninstallString(key), installation.Uninstaller);

    std::vector<std::string> stayed;
    // Only these two files are deleted here; the uninstaller's own file goes later with
    // RemoveSelf, and its leftover new and previous forms in the next loop.
    for (const std::string& file : {scr, installation.TxtPath()})
        if (!RemoveIfPresent(file)) stayed.push_back(file);
    // What an installation that was killed left beside the three files.
    for (const std::string& file : {scr, installation.TxtPath(), installation.Dir + UninstallerFileName(installation.Name)})
        for (const std::string& side : {NewFileName(file), PreviousFileName(file)})
            if (!RemoveIfPresent(side)) stayed.push_back(side);
    // A failed clear is reported under the setting's name rather than a path.
    for (DWORD place : settings)
        if (!ClearScreenSaver(accountName, place)) stayed.push_back("SCRNSAVE.EXE");
    // The entry stays in the list until nothing else is left, so that it can finish the job.
    if (keyIsOurs && stayed.empty() && !DeleteRegTree(HKEY_LOCAL_MACHINE, key))
        stayed.push_back("HKEY_LOCAL_MACHINE\\" + key);
    return stayed;
}
