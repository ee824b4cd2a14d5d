#include "install/uSilentInstall.h"
#include "base/TextLog.h"
#include "install/uExitCodes.h"
#include "install/uInstallProgress.h"
#include "container/uInstallerContract.h"
#include "controls/uFileEmbedder.h"
#include "framework/FormResource.h"
#include "framework/Forms.h"
#include "startup/uInstallerData.h"
#include "startup/uMessageDialog.h"
#include "startup/uStartup.h"
#include "win32/uModule.h"

namespace {

// The uninstaller that the form resource carries, taken from it without building the form.
void LoadUninstaller(TFileEmbedder& embedder, const char* formResource) {
    const void* data = nullptr;
    size_t size = 0;
    if (!FindModuleResource(formResource, data, size))
        throw EResNotFound(std::string("Resource ") + formResource + " not found");
    const TFormObject form = FormFromBinary(data, size);
    const TFormObject* object = form.FindObject("embedderUninstaller");
    if (!object) throw EResNotFound("Component embedderUninstaller not found");
    ReadComponentProperties(embedder, *object, nullptr);
}

}  // namespace

int InstallSilently(TInstallerData& data, const TInstallerSwitches& switches, bool showProgress, const TSilentRun& run,
                    TTextLog& log) {
    const TInstallerSettings& settings = data.Settings();
    const bool validName = settings.ScrNameValid;
    log.Line(std::string("check: the screensaver's name is a plain file name: ") + (validName ? "yes" : "no"));
    // A name that would write outside the directory installs nothing; damaged data is found as
    // the screensaver is written, in one pass, and installs nothing either: a silent run must not
    // put a corrupt screensaver in place unseen.
    if (!validName) return ecCheckFailed;
    // The command line's directory wins (the block's is then not made); a relative one, or one
    // that cannot be made, is refused.
    bool fixed = false;
    std::string directory, made;
    if (switches.HasDirectory ? !DirectoryFromSwitch(switches.Directory, directory, made)
                              : (directory = InstallationDirectory(settings, fixed, made)).empty()) {
        log.Line("failed: the directory \"" + switches.Directory + "\" is relative or cannot be made");
        return ecInstallFailed;
    }
    TFileEmbedder uninstaller(nullptr);
    LoadUninstaller(uninstaller, run.FormResource);
    const TInstallJob job{settings,  data, uninstaller.EmbeddedData(), settings.ScrName + run.DisplayNameSuffix,
                          directory, made, true, IsRunAsAdmin() ? ParamStr(2) : std::string(), &log};
    const TInstallResult result =
        showProgress ? InstallShowingProgress(job, Application, nullptr, run.Installing) : Install(job, [] {});
    switch (result.Outcome) {
    case TInstallOutcome::Installed: return ecInstalled;
    case TInstallOutcome::WriteFailed:
        if (showProgress) ErrorBox(run.WriteFailure);
        break;
    case TInstallOutcome::DirectoryMissing: break;
    case TInstallOutcome::DataDamaged: return ecCheckFailed;
    }
    return ecInstallFailed;
}
