// The installation: the screensaver, its readme and the uninstaller into one directory, the
// screensaver made current, the uninstaller registered. All or nothing: every new file is
// written and flushed beside its target before anything is replaced, and a failure puts back
// what was there. It opens no window: the wizard and a silent run gather the choices, show what
// they show meanwhile, and report the outcome.
#pragma once
#include "base/FunctionRef.h"
#include "container/uInstallerSettings.h"
#include <string>

class TFileEmbedderData;
class TInstallerData;
class TTextLog;

struct TInstallJob {
    const TInstallerSettings& Settings;
    TInstallerData& Data;                    // streams the payload
    const TFileEmbedderData& Uninstaller;    // the program the installer carries
    std::string DisplayName;                 // the entry in the list of programs
    // The user's choices.
    std::string Directory;                   // a trailing "\" is added when missing
    std::string MadeDirectory;               // the outermost folder this run made for it, if any
    bool MakeCurrent = true;
    std::string Account;                     // whose screensaver; empty: the current user
    TTextLog* Log = nullptr;                 // what is written, and every failure; none: no log
};

enum class TInstallOutcome { Installed, DirectoryMissing, WriteFailed, DataDamaged };

struct TInstallResult {
    TInstallOutcome Outcome = TInstallOutcome::WriteFailed;
    std::string Directory;  // with its trailing "\"
    std::string ScrPath, ReadmePath, UninstallerPath;
    bool ReadmeWritten = false;
    bool ScreenSaverSet = true;  // false when making it current failed
};

// The directory to install into: the block's fixed one when it can be used (expanded, trimmed,
// found or made with its parents; `fixed` is then true), else the Windows directory. `made`
// receives the outermost folder made for it (empty when none).
std::string InstallationDirectory(const TInstallerSettings& settings, bool& fixed, std::string& made);

// The directory a "/D=" switch names: environment references expanded, made with its parents when
// missing (`made` as above). False (and `directory` empty) for a relative path or one that
// cannot be made.
bool DirectoryFromSwitch(const std::string& given, std::string& directory, std::string& made);

// Runs the installation. Nothing is written when the directory is missing. When a file cannot be
// written, a step fails, or the screensaver streamed does not match its digest (DataDamaged),
// everything is put back as it was before the run (the folder it made removed when empty) before
// this returns. Scratch and backup files a killed run left beside the three files are removed
// first. `between` runs once the directory is found and then between the steps: the wizard shows
// its notifier and repaints there.
TInstallResult Install(const TInstallJob& job, TFunctionRef<void()> between);
