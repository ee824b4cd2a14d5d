// A silent run: the installation without the wizard. With `showProgress` (the block's silent
// mode) the notifier shows while it runs, and the error box when a file cannot be written; without
// it (the silent switch) no window at all.
#pragma once
#include <string>

class TInstallerData;
class TTextLog;
struct TInstallerSwitches;

// What a silent run takes from the program: where the uninstaller lies and the texts it shows.
struct TSilentRun {
    const char* FormResource = nullptr;  // the form resource that carries the uninstaller
    std::string DisplayNameSuffix;       // behind the name in the list of programs
    std::string Installing;              // the notifier's message
    std::string WriteFailure;            // the error box's
};

// The exit code of the run; `log` hears the checks, what is written and every failure.
int InstallSilently(TInstallerData& data, const TInstallerSwitches& switches, bool showProgress, const TSilentRun& run,
                    TTextLog& log);
