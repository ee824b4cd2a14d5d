// The wizard's page switch and the handlers of its buttons and page controls.
#include "wizard/uMain.h"
#include "base/StrUtils.h"
#include "base/TextLog.h"
#include "container/uInstallerSettings.h"
#include "controls/uColorBtn.h"
#include "controls/uDeactiveMemo.h"
#include "framework/ExtCtrls.h"
#include "framework/StdCtrls.h"
#include "system/uBrowser.h"
#include "system/uPathUtils.h"

namespace {
const char* const FlashPlayerDownloadURL = "https://get.adobe.com/flashplayer/";
}

// Cancel writes its own log line, then leaves through Quit, so the exit code the caller reads
// afterwards is ecCancelled.
void TfrmMain::btnCancelClick(TObject*) {
    FLog.Line("cancelled by the user");
    Quit(ecCancelled);
}

// Next follows the agree button while the licence page is up; ShowPage applies the same rule to
// index 1, so coming back to the page keeps it.
void TfrmMain::CheckPage2Agree(TObject*) { btnNext->SetEnabled(rdoPage2Agree->Checked()); }

// The path box and its browse button are switched on and off together with the checkbox.
void TfrmMain::chbxPage3InstallPathClick(TObject*) {
    edtPage3Path->SetEnabled(chbxPage3InstallPath->Checked());
    btnPage3RefPath->SetEnabled(chbxPage3InstallPath->Checked());
}

// The dialog starts from the typed path, and the box changes only when BrowseForFolder returns
// true, so cancelling the dialog keeps what was typed.
void TfrmMain::btnPage3RefPathClick(TObject*) {
    std::string directory = edtPage3Path->GetText();
    const TBrowseOptions options =
        BrowseOptionBit(boReturnOnlyFSDirs) | BrowseOptionBit(boDontGoBelowDomain) | BrowseOptionBit(boNewDialogStyle);
    // These special folders are passed as the set the dialog refuses as a choice.
    const TSpecialFolders refused = SpecialFolderBit(sfControls) | SpecialFolderBit(sfPrinters) |
                                    SpecialFolderBit(sfBitBucket) | SpecialFolderBit(sfNetwork) |
                                    SpecialFolderBit(sfFonts);
    if (BrowseForFolder(SSelectDirectory, options, refused, directory)) edtPage3Path->SetText(directory);
}

// A fresh TBrowser for each click opens the download page from the failure page's button.
void TfrmMain::btnPage5GetFlashPlayerClick(TObject*) {
    TBrowser browser;
    browser.SetURL(FlashPlayerDownloadURL);
    browser.Open();
}

// Index 1 is the licence page; it is skipped only when the settings carry no licence text, and
// only just after the index has stepped onto 1.
bool TfrmMain::SkipLicensePage() const { return FPageIndex == 1 && FSettings.Eula.empty(); }

// The raw item is tested, not whether its directory could be used.
bool TfrmMain::SkipOptionsPage() const {
    return FPageIndex == 2 && !FSettings.InstallPath.empty() && FSettings.ForceSet;
}

// Pages run from 0 to Count()-1, and -1 marks the failure page. Say Count() is 4 with no licence
// text and a forced path: from 0 the index goes to 1, the licence skip makes it 2, the options
// skip makes it 3, the last page, and Install runs before that page is shown.
void TfrmMain::GoNext() {
    // On the failure page Next reads Quit and ends with the code the failure set.
    if (FPageIndex < 0) {
        Quit(FExitCode);
        return;
    }
    // On the last page Next is Finish: the chosen finish actions run, then the program ends as
    // installed.
    if (FPageIndex >= Count() - 1) {
        RunFinishActions();
        Quit(ecInstalled);
        return;
    }
    ++FPageIndex;
    // The licence test comes first, so a skipped licence lands on index 2, where the options test
    // can then apply.
    if (SkipLicensePage()) ++FPageIndex;
    if (SkipOptionsPage()) ++FPageIndex;
    if (FPageIndex == Count() - 1) {
        if (Install()) {
            FExitCode = ecInstalled;
        } else if (FPageIndex >= 0) {
            // A missing directory has put its own text on the failure page already.
            ShowFailure(SWriteFailure, ecInstallFailed);
        }
        // This runs whatever the outcome, since Install copied ScreenSaverSet before it branched.
        if (!FScreenSaverSet) AddSetManuallyNote();
        if (FPageIndex < 0) FExitCode = ecInstallFailed;
    }
    // After a failure ShowFailure has already shown its page, so only a valid index is shown here.
    if (FPageIndex >= 0 && FPageIndex < Count()) ShowPage(FPages[static_cast<size_t>(FPageIndex)].Panel);
}

void TfrmMain::GoBack() {
    // Back does nothing on the welcome page or on the failure page.
    if (FPageIndex <= 0) return;
    --FPageIndex;
    if (SkipLicensePage()) --FPageIndex;
    if (SkipOptionsPage()) --FPageIndex;
    ShowPage(FPages[static_cast<size_t>(FPageIndex)].Panel);
}

void TfrmMain::ShowPage(TPanel* page) {
    page->SetParent(pnlBase);
    page->SetAlign(alClient);
    page->SetVisible(true);
    // First in the tab order, before the button bar below it.
    SetWindowPos(page->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The new page is placed first and the old one taken away after; passing the page already
    // shown leaves it in place.
    if (FCurrentPage && FCurrentPage != page) {
        FCurrentPage->SetAlign(alNone);
        FCurrentPage->SetVisible(false);
        FCurrentPage->SetParent(nullptr);
    }
    FCurrentPage = page;
    btnPrev->SetEnabled(FPageIndex > 0);
    bool nextEnabled = FPageIndex < Count() - 1;
    switch (FPageIndex) {
    // The left picture moves between the welcome, finish and failure pages; other pages get the
    // icon in their band, if they have one.
    case -1: imgLeft->SetParent(pnlPage5); break;
    case 0: imgLeft->SetParent(pnlPage1); break;
    case 3: imgLeft->SetParent(pnlPage4); break;
    default:
        if (FPageIndex > 0 && FPageIndex < Count() && FPages[static_cast<size_t>(FPageIndex)].Band)
            imgIcon->SetParent(FPages[static_cast<size_t>(FPageIndex)].Band);
    }
    if (FPageIndex == 1) nextEnabled = rdoPage2Agree->Checked();
    // Captions by index, say with Count() 4: 0 and 1 show Next, 2 shows Install, 3 shows Finish
    // with Back and Cancel off, and -1 shows Quit.
    if (FPageIndex < 0) {
        btnNext->SetCaption(SQuit);
        btnCancel->SetEnabled(false);
    } else if (FPageIndex >= Count() - 1) {
        btnNext->SetCaption(SFinish);
        nextEnabled = true;
        btnPrev->SetEnabled(false);
        btnCancel->SetEnabled(false);
    } else if (FPageIndex >= Count() - 2) {
        btnNext->SetCaption(SInstall);
        nextEnabled = true;
    } else {
        btnNext->SetCaption(SNext);
    }
    btnNext->SetEnabled(nextEnabled);
    FocusPage();
}

void TfrmMain::FocusPage() {
    // FocusPage is skipped before the form is visible, because focusing a hidden control is not
    // possible there.
    if (!Visible()) return;  // the form's OnShow comes back here
    if (FCurrentPage == pnlPage2) rdoPage2Agree->SetFocus();
    else if (btnNext->Enabled()) btnNext->SetFocus();
}

void TfrmMain::ShowFailure(const std::string& message, int exitCode) {
    // Line breaks become blanks so the message stays one log line.
    FLog.Line("failure page: " + StringReplaceAll(message, "\r\n", " "));
    // -1 makes GoNext quit and ShowPage show the Quit caption.
    FPageIndex = -1;
    FExitCode = exitCode;  // the page's: a later failure replaces the message and the code
    dmemoPage5Message->Lines().SetText(message);
    ShowPage(pnlPage5);
}

void TfrmMain::Quit(int exitCode) {
    // The code is stored before Close so ExitCode() returns it once the form is gone.
    FExitCode = exitCode;
    Close();
}
