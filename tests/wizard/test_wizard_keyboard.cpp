// The wizard without a mouse: an installation made with key presses alone, the way a keyboard
// user makes it, then the same checks of files and registry as the other wizard tests.
#include "WizardPages.h"
#include <gtest/gtest.h>

using namespace wizard;

namespace {

// The installer's name, used for its uninstall entry, its files in the Windows directory and the
// installed screensaver checked at the end.
const char KeysName[] = "Kestrin Keys Saver";

// Tab from the focused control goes through these, in this order, and back to where it began.
void ExpectTabCycle(const TWizard& w, const std::vector<TControl>& order) {
    // Taken before any Tab so that the last press can be compared with it. For example, with
    // {Cancel} on the welcome page, one Tab goes from Next to Cancel and a second one must return
    // to Next, which also proves no other control lies between them.
    const HWND start = w.Focus();
    for (TControl c : order) {
        PressKey(VK_TAB);
        EXPECT_EQ(w.Focus(), w.Find(c)) << "Tab reached the wrong control; the form has:\n" << w.Describe();
    }
    PressKey(VK_TAB);
    EXPECT_EQ(w.Focus(), start) << "Tab does not come round";
}

// Focus settles only after a page has changed, so it is polled for up to 5000 ms rather than read
// once.
bool WaitForFocus(const TWizard& w, TControl c) { return WaitFor([&] { return w.Focus() == w.Find(c); }, 5000); }

}  // namespace

TEST(WizardKeyboard, InstallationWithKeysAlone) {
    std::string licence;
    // The C++ literal puts a backslash-r backslash-n pair into the manifest's quoted text, not raw
    // line breaks. Sixty lines outgrow the licence box, so Page Down has something to scroll.
    for (int i = 1; i <= 60; ++i) licence += "Line " + std::to_string(i) + " of a licence too long for its box\\r\\n";
    const std::string setup = BuildInstaller({"keyboard", KeysName, "eula = \"" + licence + "\"\n"
                                              "readme = '" + PayloadFile("readme.txt") + "'\n" + IconLine()});
    TUninstallEntry entry(KeysName);
    TWindowsDirectoryFiles files(KeysName);
    SetCurrentScreenSaver("C:\\previous.scr");
    // Clears the calls recorded for this installer, so the check of finish actions at the end sees
    // only this run.
    ForgetCalls(setup);

    TRun run(setup, AsAdmin(Account()));
    const TWizard& w = run.Wizard;
    ASSERT_EQ(w.Page(), TPage::Welcome) << w.Describe();
    w.Activate();
    EXPECT_TRUE(WaitForFocus(w, TControl::Next)) << "the welcome page starts on Next";
    ExpectTabCycle(w, {TControl::Cancel});  // Back is disabled
    // Enter presses the focused Next.
    PressKey(VK_RETURN);

    {
        SCOPED_TRACE("licence");
        ASSERT_TRUE(w.WaitForPage(TPage::Licence)) << w.Describe();
        EXPECT_TRUE(WaitForFocus(w, TControl::Agree)) << "the licence page starts on its agree choice";
        EXPECT_FALSE(w.Enabled(TControl::Next));
        PressKey(VK_TAB, VK_SHIFT);
        ASSERT_EQ(w.Focus(), w.Find(TControl::LicenceText)) << "Shift+Tab goes back to the licence text";
        const HWND text = w.Get(TControl::LicenceText);
        EXPECT_EQ(SendMessageA(text, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "the licence shows its beginning";
        // VK_NEXT is the Page Down key, sent while the licence text has focus.
        PressKey(VK_NEXT);
        EXPECT_GT(SendMessageA(text, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << "Page Down scrolls the licence";
        PressKey(VK_TAB);
        ASSERT_EQ(w.Focus(), w.Find(TControl::Agree));
        PressKey(VK_SPACE);
        EXPECT_TRUE(w.IsChecked(TControl::Agree)) << "Space takes the focused choice";
        EXPECT_TRUE(w.Enabled(TControl::Next));
        ExpectTabCycle(w, {TControl::Back, TControl::Next, TControl::Cancel, TControl::LicenceText});
        // Alt+N works only because Space has just enabled Next.
        PressKey('N', VK_MENU);
    }
    {
        SCOPED_TRACE("options");
        ASSERT_TRUE(w.WaitForPage(TPage::Options)) << w.Describe();
        EXPECT_TRUE(WaitForFocus(w, TControl::Next));
        EXPECT_EQ(w.TextOf(TControl::Next), Texts().Install);
        // The path box and Browse are disabled until the path choice is ticked.
        ExpectTabCycle(w, {TControl::Cancel, TControl::ChangePath, TControl::SetCurrent, TControl::Back});
        PressKey('I', VK_MENU);
        EXPECT_TRUE(w.IsChecked(TControl::ChangePath)) << "Alt+I ticks the path choice";
        EXPECT_TRUE(w.Enabled(TControl::Path));
        EXPECT_EQ(w.Focus(), w.Find(TControl::ChangePath));
        PressKey(VK_SPACE);
        EXPECT_FALSE(w.IsChecked(TControl::ChangePath)) << "Space clears it again";
        // The set-as-current choice starts ticked; Alt+T clears it and Space ticks it again, so
        // the installation must still make it current, which is checked after the run.
        PressKey('T', VK_MENU);
        EXPECT_FALSE(w.IsChecked(TControl::SetCurrent)) << "Alt+T clears the set-as-current choice";
        PressKey(VK_SPACE);
        EXPECT_TRUE(w.IsChecked(TControl::SetCurrent));
        // Next reads Install here, so Enter starts writing the files.
        PressKey(VK_RETURN);
    }
    {
        SCOPED_TRACE("finish");
        ASSERT_TRUE(w.WaitForPage(TPage::Finish)) << w.Describe();
        EXPECT_TRUE(WaitForFocus(w, TControl::Next));
        ExpectTabCycle(w, {TControl::ShowReadme, TControl::OpenSettings});  // Back and Cancel are disabled
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(run.Process.Running()) << "Escape does nothing while Cancel is disabled";
        EXPECT_EQ(w.Page(), TPage::Finish);
        // Alt+R and Alt+P clear both finish choices before Enter, and ExpectFinishActions is then
        // called with false and an empty string.
        PressKey('R', VK_MENU);
        PressKey('P', VK_MENU);
        EXPECT_FALSE(w.IsChecked(TControl::ShowReadme));
        EXPECT_FALSE(w.IsChecked(TControl::OpenSettings));
        PressKey(VK_RETURN);
    }
    // Exit code 0 only after Finish has been pressed with Enter.
    EXPECT_EQ(run.Process.Wait(), 0);

    const TInstalled installed{WindowsDirectory(), KeysName, Guid("keyboard")};
    ExpectInstalledFiles(installed);
    ExpectUninstallEntry(entry, installed);
    EXPECT_EQ(CurrentScreenSaver(), ShortPath(installed.Scr()));
    ExpectFinishActions(setup, false, "");
}
