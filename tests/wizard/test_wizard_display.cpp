// The demo's wizard at the display scalings users run (100, 150 and 200 %): the form and its
// fonts scale, the pictures grow smoothly, and no text is cut off, on every page, in the
// system's language. At 150 % the pages are pictured for the README (tour/<lang>-144dpi-<page>).
#include "WizardPages.h"
#include "container/uBitmapFile.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <cstdlib>
#include <set>

using namespace wizard;

namespace {

// The scaling of the programs started while it lives (each program reads it when it starts).
class TDisplayScaling {
public:
    explicit TDisplayScaling(int ppi) {
        RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &FKey, nullptr);
        DWORD size = sizeof FOld;
        FHad = RegQueryValueExA(FKey, "LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&FOld), &size) == ERROR_SUCCESS;
        const DWORD value = static_cast<DWORD>(ppi);
        EXPECT_EQ(RegSetValueExA(FKey, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
    }
    ~TDisplayScaling() {
        if (FHad) RegSetValueExA(FKey, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&FOld), sizeof FOld);
        else RegDeleteValueA(FKey, "LogPixels");
        RegCloseKey(FKey);
    }
    TDisplayScaling(const TDisplayScaling&) = delete;
    TDisplayScaling& operator=(const TDisplayScaling&) = delete;

private:
    HKEY FKey = nullptr;
    DWORD FOld = 0;
    bool FHad = false;
};

// A font of this process, as the wizard's pages should have made theirs: the form's Japanese face
// on Japanese pages, the system's message face on English ones.
class TPageFont {
public:
    TPageFont(int designHeight, bool bold, int ppi) {
        LOGFONTW lf = {};
        if (Japanese()) {
            lstrcpyW(lf.lfFaceName, L"MS UI Gothic");
            lf.lfCharSet = SHIFTJIS_CHARSET;
        } else {
            NONCLIENTMETRICSW m = {};
            m.cbSize = sizeof m;
            SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
            lstrcpyW(lf.lfFaceName, m.lfMessageFont.lfFaceName);
            lf.lfCharSet = m.lfMessageFont.lfCharSet;
        }
        lf.lfHeight = MulDiv(designHeight, ppi, 96);
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        FFont = CreateFontIndirectW(&lf);
        FDC = CreateCompatibleDC(nullptr);
        FOld = SelectObject(FDC, FFont);
    }
    ~TPageFont() {
        SelectObject(FDC, FOld);
        DeleteDC(FDC);
        DeleteObject(FFont);
    }
    TPageFont(const TPageFont&) = delete;
    TPageFont& operator=(const TPageFont&) = delete;
    int LineHeight() const {
        TEXTMETRICW tm = {};
        GetTextMetricsW(FDC, &tm);
        return tm.tmHeight;
    }
    // A caption's width as drawn: without the mnemonic marks.
    int Width(const std::string& utf8) const {
        std::wstring text = WideText(utf8);
        std::erase(text, L'&');
        SIZE s = {};
        GetTextExtentPoint32W(FDC, text.data(), static_cast<int>(text.size()), &s);
        return s.cx;
    }

private:
    HFONT FFont = nullptr;
    HDC FDC = nullptr;
    HGDIOBJ FOld = nullptr;
};

BOOL CALLBACK CollectChild(HWND c, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(c);
    return TRUE;
}

RECT ClientOf(HWND w) {
    RECT r = {};
    GetClientRect(w, &r);
    return r;
}

// The top of the last line a multi-line edit shows its text on.
int LastLineTop(HWND edit) {
    const LRESULT lines = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
    const LRESULT first = SendMessageA(edit, EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0);
    return static_cast<short>(HIWORD(SendMessageA(edit, EM_POSFROMCHAR, static_cast<WPARAM>(first), 0)));
}

// The page at this scaling: the form's size, every text inside its control, nothing reaching the
// form's right edge; the licence's line spacing is the scaled font's.
void ExpectPageFits(const TWizard& w, int ppi) {
    SCOPED_TRACE(std::string("page ") + PageName(w.Page()));
    EXPECT_EQ(FormScaling(w.Handle()), ppi) << "client " << ClientOf(w.Handle()).right << " x " << ClientOf(w.Handle()).bottom;
    const TPageFont text(-12, false, ppi), title(-16, true, ppi);
    const HWND welcomeTitle = w.Find(TControl::WelcomeTitle), licence = w.Find(TControl::LicenceText);
    std::vector<HWND> controls;
    EnumChildWindows(w.Handle(), &CollectChild, reinterpret_cast<LPARAM>(&controls));
    int checked = 0;
    for (HWND c : controls) {
        const std::string caption = TextUtf8(c);
        if (!IsWindowVisible(c) || caption.empty()) continue;
        const RECT r = ClientOf(c);
        const LONG style = GetWindowLongA(c, GWL_STYLE);
        const std::string cls = ClassName(c);
        SCOPED_TRACE(cls + " \"" + caption + "\"");
        if (cls == "Button") {
            const LONG type = style & BS_TYPEMASK;
            if (type == BS_OWNERDRAW) continue;  // the player button: its picture, no text
            // A check mark or radio circle and its gap come before a choice's text; a push
            // button keeps its frame and a little air around its caption.
            const int room = r.right - MulDiv(type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON ? 6 : 18, ppi, 96);
            EXPECT_LE(text.Width(caption), room) << "cut off at the right";
            ++checked;
        } else if (cls == "Edit" && c == licence) {
            const int spacing = HIWORD(SendMessageA(c, EM_POSFROMCHAR, SendMessageA(c, EM_LINEINDEX, 1, 0), 0)) -
                                HIWORD(SendMessageA(c, EM_POSFROMCHAR, 0, 0));
            EXPECT_EQ(spacing, text.LineHeight()) << "the licence's lines are not those of the scaled face";
        } else if (cls == "Edit" && (style & ES_MULTILINE)) {
            const int lineHeight = (c == welcomeTitle ? title : text).LineHeight();
            EXPECT_LE(LastLineTop(c) + lineHeight, r.bottom) << "its last line is cut off";
            ++checked;
        }
    }
    EXPECT_GT(checked, 2) << w.Describe();

    // Nothing drawn in the margin at the form's right edge above the button bar: no title or
    // text runs into it.
    const TPixelBuffer picture = ClientPicture(w.Handle());
    ASSERT_FALSE(picture.Empty());
    const int margin = MulDiv(6, ppi, 96), barTop = MulDiv(294, ppi, 96);
    for (int y = 0; y < barTop; ++y)
        for (int x = picture.Width() - margin; x < picture.Width(); ++x)
            ASSERT_EQ(picture.Pixel(x, y), picture.Pixel(picture.Width() - 1, y)) << "something reaches the right edge at " << x << "," << y;
}

// The left picture at twice the size is smooth: doubled pixels keep the demo picture's colours,
// a smooth stretch adds the shades between them.
void ExpectSmoothLeftPicture(const TWizard& w) {
    const Bytes bmp = ReadBytes(testing_support::SourceFile("demo/files/left.bmp"));
    const TPixelBuffer source = DecodeBitmapFile(bmp.data(), bmp.size());
    const std::set<TRGB> original(source.Pixels().begin(), source.Pixels().end());
    const TPixelBuffer picture = ClientPicture(w.Handle());
    ASSERT_GE(picture.Height(), 2 * source.Height());
    std::set<TRGB> shown;
    for (int y = 0; y < 2 * source.Height(); ++y)
        for (int x = 0; x < 2 * source.Width(); ++x) shown.insert(picture.Pixel(x, y));
    EXPECT_GT(shown.size(), original.size() * 5 / 4) << "the picture's colours, doubled";
}

void Shoot(const TWizard& w, int ppi, const std::string& page) {
    if (ppi == 144) Screenshot(w, "tour/" + Lang() + "-144dpi-" + page);
}

}  // namespace

TEST(WizardDisplay, EveryPageScaledSmoothAndUncutAtEachScaling) {
    ForgetScreenshots("tour/" + Lang() + "-144dpi-");
    // The demo hands over the installer it packed and signed, as for the tour.
    const char* given = std::getenv("KESTRIN_TOUR_INSTALLER");
    const std::string setup = given ? WindowsPath(given) : BuildDemoInstaller("display");
    const TInstalled installed{WindowsDirectory(), DemoName, DemoGuid};
    for (int ppi : {96, 144, 192}) {
        SCOPED_TRACE(std::to_string(ppi) + " pixels per inch");
        TDisplayScaling scaling(ppi);
        {
            SCOPED_TRACE("failure page, with the player button's picture");
            TPlayerControl none(TPlayerControl::None);
            TRun run(setup, AsAdmin(Account()));
            ASSERT_TRUE(run.Wizard.WaitForPage(TPage::Failure)) << run.Wizard.Describe();
            EXPECT_TRUE(run.Wizard.Shown(TControl::GetPlayer));
            ExpectPageFits(run.Wizard, ppi);
            Shoot(run.Wizard, ppi, "failure-player");
            run.Wizard.Click(TControl::Next);
            EXPECT_EQ(run.Process.Wait(), 6);
        }
        SetCurrentScreenSaver("");
        TRun run(setup, AsAdmin(Account()));
        const TWizard& w = run.Wizard;
        ASSERT_EQ(w.Page(), TPage::Welcome) << w.Describe();
        ExpectPageFits(w, ppi);
        if (ppi == 192) ExpectSmoothLeftPicture(w);
        Shoot(w, ppi, "welcome");
        w.Click(TControl::Next);
        w.Click(TControl::Agree);
        ASSERT_EQ(w.Page(), TPage::Licence);
        ExpectPageFits(w, ppi);
        Shoot(w, ppi, "licence");
        w.Click(TControl::Next);
        ASSERT_EQ(w.Page(), TPage::Options);
        ExpectPageFits(w, ppi);
        Shoot(w, ppi, "options");
        w.PostClick(TControl::Next);
        ASSERT_TRUE(w.WaitForPage(TPage::Finish)) << w.Describe();
        ExpectPageFits(w, ppi);
        Shoot(w, ppi, "finish");
        FinishWithoutActions(run);
        for (const std::string& file : {installed.Scr(), installed.Txt(), installed.Uninstaller()})
            EXPECT_TRUE(FileExists(file)) << file;

        TProcess uninstaller(installed.Uninstaller(), "/S");
        EXPECT_EQ(uninstaller.Wait(), 0);
        EXPECT_TRUE(WaitFor([&] { return !FileExists(installed.Uninstaller()); }));
    }
}
