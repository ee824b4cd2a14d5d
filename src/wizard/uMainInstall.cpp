// The wizard's part of the installation: the choices from its controls, the notifier while it
// runs, the error box and the failure page when it fails; then the finish actions.
#include "wizard/uMain.h"
#include "install/uInstallProgress.h"
#include "container/uInstallerContract.h"
#include "controls/uFileEmbedder.h"
#include "framework/StdCtrls.h"
#include "startup/uInstallerData.h"
#include "startup/uMessageDialog.h"
#include "startup/uStartup.h"
#include "win32/uProcess.h"

namespace {
const char* const DisplaySettingsCommand = "rundll32.exe shell32.dll,Control_RunDLL desk.cpl,,1";
}

bool TfrmMain::Install() {
    TInstallJob job{FSettings, FData, embedderUninstaller->EmbeddedData(),
                    FSettings.ScrName + SDisplayNameSuffix, edtPage3Path->GetText(), FMadeDirectory,
                    chbxPage3SetScreenSaver->Checked(), IsRunAsAdmin() ? FOriginalUser : std::string(), &FLog};
    const TInstallResult result = InstallShowingProgress(job, this, this, SInstalling);
    FReadmePath = result.ReadmePath;
    FScrPath = result.ScrPath;
    FScreenSaverSet = result.ScreenSaverSet;
    chbxPage4ShowReadMe->SetVisible(result.ReadmeWritten);
    switch (result.Outcome) {
    case TInstallOutcome::Installed: return true;
    case TInstallOutcome::DirectoryMissing: {
        std::string text;
        FormatSinglePattern(SDirectoryMissing, result.Directory, text);
        ShowFailure(text, ecInstallFailed);
        return false;
    }
    case TInstallOutcome::DataDamaged:
        // The block changed since the check at the start.
        ShowFailure(SInvalidData, ecCheckFailed);
        return false;
    case TInstallOutcome::WriteFailed: break;
    }
    ErrorBox(SWriteFailure);
    return false;
}

void TfrmMain::RunFinishActions() {
    if (chbxPage4OpenDialog->Checked()) ExecuteCommand(DisplaySettingsCommand, SW_HIDE);
    if (chbxPage4ShowReadMe->Checked() && chbxPage4ShowReadMe->Visible())
        ShellExecuteText(Handle(), "open", FReadmePath, std::string(), SW_SHOW);
}
