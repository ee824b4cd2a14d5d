// The installer's exit codes, as deployment tools read them: the wizard's and a silent run's alike.
#pragma once

enum TInstallerExitCode : int {
    ecInstalled = 0,      // installed, or the wizard reached its finish page
    ecCancelled = 1,      // cancelled before anything was installed
    ecCheckFailed = 2,    // invalid data, no suitable player control, screensaver running
    ecInstallFailed = 3,  // missing directory or a write failure
    ecNoAdminRights = 4,  // administrator rights missing or declined
    ecRunning = 5,        // the screensaver is running: try again when it has stopped
    ecPlayerMissing = 6,  // the player control is missing or too old (the wizard only)
};
