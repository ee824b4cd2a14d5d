/*
 * Loads the visual-styles library at run time and binds its drawing functions, so that controls
 * can draw themed button backgrounds and captions when the library is present, and skip those
 * calls otherwise. InitializeXPUtils and FinalizeXPUtils are reference-counted and must bracket
 * all other use. The other functions share the function table GTheme and call into it only after
 * checking that the library is loaded. TThemeData opens a theme handle for one drawing call and
 * closes it when it leaves scope.
 */
#include "controls/uXPUtils.h"
#include "framework/ExtCtrls.h"
#include "framework/Forms.h"
#include "framework/StdCtrls.h"
#include "base/CodePage.h"
#include "win32/uSystemLibrary.h"
#include <string>

namespace {

using TOpenThemeData = HTHEME(WINAPI*)(HWND, LPCWSTR);
using TCloseThemeData = HRESULT(WINAPI*)(HTHEME);
using TDrawThemeBackground = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*);
using TDrawThemeParentBackground = HRESULT(WINAPI*)(HWND, HDC, const RECT*);
using TGetThemeBackgroundContentRect = HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, RECT*);
using TDrawThemeText = HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*);
using TBoolProc = BOOL(WINAPI*)();

// The bound entry points. Either all of them are set or the whole table is reset, so a loaded
// library always has a complete table.
struct TThemeFunctions {
    TOpenThemeData OpenThemeData = nullptr;
    TCloseThemeData CloseThemeData = nullptr;
    TDrawThemeBackground DrawThemeBackground = nullptr;
    TDrawThemeParentBackground DrawThemeParentBackground = nullptr;
    TGetThemeBackgroundContentRect GetThemeBackgroundContentRect = nullptr;
    TDrawThemeText DrawThemeText = nullptr;
    TBoolProc IsThemeActive = nullptr;
    TBoolProc IsAppThemed = nullptr;
};

// Loaded by full path from the system directory, never from the program's folder.
TSystemLibrary GThemeLibrary;
TThemeFunctions GTheme;
// Number of InitializeXPUtils calls not yet matched by FinalizeXPUtils. Only the first call loads
// the library and only the last matching call frees it.
int GInitCount = 0;


}  // namespace

void InitializeXPUtils() {
    // Post-increment: the first call sees 0 and goes on, later calls only count. The count rises
    // even when loading fails, so Finalize calls still balance.
    if (GInitCount++ > 0) return;
    if (!GThemeLibrary.Load("uxtheme.dll")) return;
    BindProc(GThemeLibrary.Handle(), GTheme.OpenThemeData, "OpenThemeData");
    BindProc(GThemeLibrary.Handle(), GTheme.CloseThemeData, "CloseThemeData");
    BindProc(GThemeLibrary.Handle(), GTheme.DrawThemeBackground, "DrawThemeBackground");
    BindProc(GThemeLibrary.Handle(), GTheme.DrawThemeParentBackground, "DrawThemeParentBackground");
    BindProc(GThemeLibrary.Handle(), GTheme.GetThemeBackgroundContentRect, "GetThemeBackgroundContentRect");
    BindProc(GThemeLibrary.Handle(), GTheme.DrawThemeText, "DrawThemeText");
    BindProc(GThemeLibrary.Handle(), GTheme.IsThemeActive, "IsThemeActive");
    BindProc(GThemeLibrary.Handle(), GTheme.IsAppThemed, "IsAppThemed");
    // If any entry is missing, the library is freed and the table cleared, so code that tests only
    // Loaded() never calls a null pointer.
    if (!GTheme.OpenThemeData || !GTheme.CloseThemeData || !GTheme.DrawThemeBackground ||
        !GTheme.DrawThemeParentBackground || !GTheme.GetThemeBackgroundContentRect || !GTheme.DrawThemeText ||
        !GTheme.IsThemeActive || !GTheme.IsAppThemed) {
        GThemeLibrary.Free();
        GTheme = TThemeFunctions();
    }
}

void FinalizeXPUtils() {
    // An unmatched Finalize finds 0 and returns without going negative. With two Initialize calls,
    // the first Finalize goes from 2 to 1 and returns, and the second goes to 0 and frees.
    if (GInitCount == 0 || --GInitCount > 0) return;
    GThemeLibrary.Free();
    GTheme = TThemeFunctions();
}

bool ThemeLibraryLoaded() { return GThemeLibrary.Loaded(); }

// The order of the && tests keeps the bound functions from being called while the library is
// unloaded.
bool UseThemes() { return GThemeLibrary.Loaded() && GTheme.IsAppThemed() && GTheme.IsThemeActive(); }

TThemeData::TThemeData(HWND window, const wchar_t* classes) {
    if (GThemeLibrary.Loaded()) FTheme = GTheme.OpenThemeData(window, classes);
}

TThemeData::~TThemeData() {
    if (FTheme) GTheme.CloseThemeData(FTheme);
}

// Checked in priority order: disabled, then pressed, then hot, then defaulted. Pressed requires
// this control to hold the mouse capture while the left button is down, which GetKeyState reports
// as a negative value.
int GetButtonThemeState(TWinControl& control, int part) {
    if (!control.Enabled()) return PBS_DISABLED;
    if (GetCapture() == control.Handle() && GetKeyState(VK_LBUTTON) < 0) return PBS_PRESSED;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(control.Handle(), &p);
    if (PtInRect(control.ClientRect(), p.x, p.y)) return PBS_HOT;
    if (auto* b = dynamic_cast<TButton*>(&control); b && b->Default()) return PBS_DEFAULTED;
    return PBS_NORMAL;
}

void DrawParentBackground(TWinControl& control, TCanvas& canvas) {
    if (!control.Parent()) return;
    TWinControl* c = &control;
    while (c->Parent() && dynamic_cast<TPanel*>(c->Parent())) c = c->Parent();
    if (GThemeLibrary.Loaded()) GTheme.DrawThemeParentBackground(c->Handle(), canvas.Handle(), nullptr);
}

void DrawThemedButton(TWinControl& control, TCanvas& canvas, int part) {
    TThemeData theme(control.Handle(), L"BUTTON");
    RECT r = ToRECT(control.ClientRect());
    // The parent's background goes down first so that any transparent parts of the themed button
    // show it.
    DrawParentBackground(control, canvas);
    if (theme.Get()) GTheme.DrawThemeBackground(theme.Get(), canvas.Handle(), part, GetButtonThemeState(control, part), &r, nullptr);
}

void DrawThemedCaption(TWinControl& control, TCanvas& canvas, const TRect& r, int part) {
    TThemeData theme(control.Handle(), L"BUTTON");
    // The form's font is copied even when no theme opens, so the canvas font is the same whichever
    // path follows.
    if (TCustomForm* f = control.ParentForm()) canvas.Font().Assign(f->Font());
    int state = GetButtonThemeState(control, part);
    RECT rc = ToRECT(r), content;
    if (!theme.Get()) return;
    // The canvas font must be in the context before the theme draws with it.
    canvas.TextExtent("");
    if (SUCCEEDED(GTheme.GetThemeBackgroundContentRect(theme.Get(), canvas.Handle(), part, state, &rc, &content))) {
        const std::wstring text = WideText(control.Caption());
        // The length is passed explicitly, and the text is drawn on one line inside rc.
        GTheme.DrawThemeText(theme.Get(), canvas.Handle(), part, state, text.c_str(), static_cast<int>(text.size()),
                             DT_SINGLELINE, 0, &rc);
    }
}
