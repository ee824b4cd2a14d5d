/*
 * Implements the standard controls: a painted label, plus push buttons, check boxes, radio
 * buttons, edits and memos built on the native BUTTON and EDIT window classes. Each control keeps
 * its state in fields and, while its window exists, mirrors every change into it by message;
 * CreateParams and CreateWnd carry the fields into a new window. Clicks and text changes come back
 * as CN_COMMAND notifications and become Click, SetChecked or OnChange. Properties hands each
 * published field, with its setter and default, to the filer, and setters hold back Click while
 * the component is loading.
 */
#include "framework/StdCtrls.h"
#include "base/CodePage.h"
#include "framework/Forms.h"

namespace {
// Each array is indexed by the enum value, so its order must follow the enum, and the count in
// each TEnumInfo must equal the array's length.
const char* const KAlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const TEnumInfo KAlignmentInfo = {KAlignmentNames, 3};
const char* const KScrollNames[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
const TEnumInfo KScrollInfo = {KScrollNames, 4};
const char* const KBorderNames[] = {"bsNone", "bsSingle"};
const TEnumInfo KEditBorderInfo = {KBorderNames, 2};
// Pairs modal result numbers with the identifiers the filer writes; the 8 in KModalMap is the
// number of pairs.
const TIntIdent KModalResults[] = {{0, "mrNone"}, {1, "mrOk"}, {2, "mrCancel"}, {3, "mrAbort"},
                                   {4, "mrRetry"}, {5, "mrIgnore"}, {6, "mrYes"}, {7, "mrNo"}};
const TIntIdentMap KModalMap = {KModalResults, 8};
}  // namespace

// ---- TLabel ----------------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
    InitColor(clBtnFace, true);
    FWidth = 65;
    FHeight = 17;
}

// Painting and AdjustBounds share these flags, so the measured size matches the drawn text; left
// alignment adds no flag.
UINT TLabel::TextFlags() const {
    UINT f = DT_EXPANDTABS;
    if (FWordWrap) f |= DT_WORDBREAK;
    if (FAlignment == taCenter) f |= DT_CENTER;
    else if (FAlignment == taRightJustify) f |= DT_RIGHT;
    return f;
}

void TLabel::SetAutoSize(bool v) {
    if (v == FAutoSize) return;
    FAutoSize = v;
    AdjustBounds();
}

void TLabel::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    Invalidate();
}

void TLabel::AdjustBounds() {
    // Does nothing while loading, so the label is not resized after each property read from a
    // stream.
    if (!FAutoSize || IsLoading()) return;
    TScreenDC screen;
    // The text is measured on a memory context compatible with the screen, because the label may
    // have no context of its own.
    HDC dc = CreateCompatibleDC(screen.Get());
    TCanvas c;
    c.SetHandle(dc);
    c.Font().Assign(Font());
    // A zero width lets DT_CALCRECT widen the rectangle to a single line; with word wrap the
    // current width is kept and only the height grows.
    TRect r = Rect(0, 0, FWordWrap ? FWidth : 0, 0);
    // An empty caption still takes one line's height.
    c.DrawText(FText.empty() ? std::string(" ") : FText, r, TextFlags() | DT_CALCRECT);
    // The canvas is unbound before DeleteDC, so it puts the context's original objects back while
    // the context still exists.
    c.SetHandle(nullptr);
    DeleteDC(dc);
    // An empty caption is measured as a single space, which gives it one line's height, and then
    // gets zero width.
    SetBounds(FLeft, FTop, FText.empty() ? 0 : r.Width(), r.Height());
}

void TLabel::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    // A transparent label skips the fill and draws only its text.
    if (!FTransparent) {
        canvas.Brush().SetColor(Color());
        canvas.FillRect(r);
    }
    canvas.Brush().SetStyle(bsClear);
    if (!Enabled()) canvas.Font().SetColor(clGrayText);
    canvas.DrawText(FText, r, TextFlags());
}

void TLabel::Properties(TPropFiler& f) {
    TGraphicControl::Properties(f);
    // Each entry gives the property name, the field written out, the setter used when reading, and
    // the default value as the last argument.
    f.Enum("Alignment", FAlignment, KAlignmentInfo, [this](int v) { SetAlignment(static_cast<TAlignment>(v)); }, taLeftJustify);
    f.Boolean("AutoSize", FAutoSize, [this](bool v) { SetAutoSize(v); }, true);
    f.Boolean("Transparent", FTransparent, [this](bool v) { SetTransparent(v); }, false);
    f.Boolean("WordWrap", FWordWrap, [this](bool v) { SetWordWrap(v); }, false);
}

// ---- buttons ---------------------------------------------------------------------------------

void TButtonControl::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    // All button kinds share the BUTTON class; each subclass adds its own style bits.
    p.WinClassName = "BUTTON";
}

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
    FTabStop = true;
    FWidth = 75;
    FHeight = 25;
    FPublishColor = false;
}

void TButton::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    // The style is fixed from FDefault when the window is created; SetButtonStyle carries later
    // changes into an existing window.
    p.Style |= FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetDefault(bool v) {
    if (v == FDefault) return;
    FDefault = v;
    SetButtonStyle(v);
}

void TButton::SetButtonStyle(bool isDefault) {
    // Passing TRUE as lParam makes the button redraw with its new style.
    if (HandleAllocated()) SendMessageW(Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::Click() {
    // A nonzero modal result is set on the parent form before the base Click runs; zero leaves the
    // form alone.
    if (FModalResult != 0)
        if (TCustomForm* f = ParentForm()) f->SetModalResult(FModalResult);
    TButtonControl::Click();
}

void TButton::WndProc(TMessage& m) {
    // The button's WM_COMMAND comes back reflected as CN_COMMAND; only BN_CLICKED leads to Click,
    // and the message is consumed rather than handed to the base.
    if (m.Msg == CN_COMMAND) {
        if (HIWORD(m.WParam) == BN_CLICKED) Click();
        m.Result = 0;
        return;
    }
    TButtonControl::WndProc(m);
}

void TButton::Properties(TPropFiler& f) {
    TButtonControl::Properties(f);
    f.Boolean("Cancel", FCancel, [this](bool v) { SetCancel(v); }, false);
    f.Boolean("Default", FDefault, [this](bool v) { SetDefault(v); }, false);
    f.IntegerIdent("ModalResult", FModalResult, KModalMap, [this](int32_t v) { SetModalResult(v); }, 0);
    f.Boolean("TabStop", FTabStop, [this](bool v) { SetTabStop(v); }, true);
}

void TCheckedButton::CreateWnd() {
    TButtonControl::CreateWnd();
    // A new window is unchecked; the check would also take a radio button's tab stop away.
    if (HandleAllocated() && FChecked) SendMessageW(Handle(), BM_SETCHECK, BST_CHECKED, 0);
}

// Returns whether the state actually changed, so callers click only on a real change.
bool TCheckedButton::StoreChecked(bool v) {
    if (v == FChecked) return false;
    FChecked = v;
    if (HandleAllocated()) SendMessageW(Handle(), BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
    return true;
}

void TCheckedButton::WndProc(TMessage& m) {
    if (m.Msg == CN_COMMAND) {
        // A click goes through SetChecked, so the field, the window and Click all follow one path.
        if (HIWORD(m.WParam) == BN_CLICKED) SetChecked(ClickedState());
        m.Result = 0;
        return;
    }
    TButtonControl::WndProc(m);
}

TCheckBox::TCheckBox(TComponent* owner) : TCheckedButton(owner) {
    FTabStop = true;
    FWidth = 97;
    FHeight = 17;
}

void TCheckBox::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    // BS_CHECKBOX does not toggle on its own; the mark shown always comes from FChecked through
    // BM_SETCHECK.
    p.Style |= BS_CHECKBOX;
}

void TCheckBox::SetChecked(bool v) {
    // Click fires only when the state changes and never while loading.
    if (StoreChecked(v) && !IsLoading()) Click();
}

void TCheckBox::Properties(TPropFiler& f) {
    TButtonControl::Properties(f);
    f.Boolean("Checked", FChecked, [this](bool v) { SetChecked(v); }, false);
    f.Boolean("TabStop", FTabStop, [this](bool v) { SetTabStop(v); }, true);
}

TRadioButton::TRadioButton(TComponent* owner) : TCheckedButton(owner) {
    FWidth = 113;
    FHeight = 17;
}

void TRadioButton::CreateParams(TCreateParams& p) {
    TButtonControl::CreateParams(p);
    // Radio buttons are not automatic either; SetChecked keeps a group, meaning the radio buttons
    // sharing one parent, down to one checked button.
    p.Style |= BS_RADIOBUTTON;
    // Only one button of the group carries WS_TABSTOP.
    if (TakesTab()) p.Style |= WS_TABSTOP;
}

// Tab reaches a group of radio buttons at its checked one, or at its first while none is checked.
bool TRadioButton::TakesTab() const {
    // For example, with buttons A, B and C under one parent and none checked, only A takes the
    // tab; once B is checked, B takes it and the loop returns false for A and C.
    if (FChecked || !Parent()) return FChecked;
    const TRadioButton* first = nullptr;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* r = dynamic_cast<const TRadioButton*>(Parent()->Controls(i))) {
            if (r->FChecked) return false;
            if (!first) first = r;
        }
    return first == this;
}

void TRadioButton::SetChecked(bool v) {
    // Unchecking only stores the state: siblings are left alone and there is no Click, which also
    // makes the calls on siblings below go no deeper than one level.
    if (!StoreChecked(v) || !v) return;
    if (Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* r = dynamic_cast<TRadioButton*>(Parent()->Controls(i))) {
                if (r != this) r->SetChecked(false);
                // Every radio button of the parent, this one included, recomputes its tab stop
                // after the change.
                r->SetTabStop(r->TakesTab());
            }
    if (!IsLoading()) Click();
}

void TRadioButton::Properties(TPropFiler& f) {
    TButtonControl::Properties(f);
    f.Boolean("Checked", FChecked, [this](bool v) { SetChecked(v); }, false);
}

// ---- edit and memo ---------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    FTabStop = true;
    InitColor(clWindow, false);
    FWidth = 121;
    FHeight = 21;
}

void TCustomEdit::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.WinClassName = "EDIT";
    if (FReadOnly) p.Style |= ES_READONLY;
    // ES_NOHIDESEL keeps the selection visible when the edit loses focus.
    if (!FHideSelection) p.Style |= ES_NOHIDESEL;
    if (FBorderStyle == bsSingleBorder) p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::SetReadOnly(bool v) {
    if (v == FReadOnly) return;
    FReadOnly = v;
    if (HandleAllocated()) SendMessageW(Handle(), EM_SETREADONLY, v, 0);
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
    if (v == FBorderStyle) return;
    FBorderStyle = v;
    if (HandleAllocated()) {
        LONG ex = GetWindowLongW(Handle(), GWL_EXSTYLE);
        SetWindowLongW(Handle(), GWL_EXSTYLE, v == bsSingleBorder ? (ex | WS_EX_CLIENTEDGE) : (ex & ~WS_EX_CLIENTEDGE));
        // A changed extended style takes effect only once SWP_FRAMECHANGED makes the window
        // recompute and redraw its frame.
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

// With EM_SETSEL, a start of 0 and an end of -1 select all of the text.
void TCustomEdit::SelectAll() { SetSelection(0, -1); }

void TCustomEdit::SetSelection(int start, int end) {
    if (HandleAllocated()) SendMessageW(Handle(), EM_SETSEL, static_cast<WPARAM>(start), end);
}

std::string TCustomEdit::WindowText() const {
    if (!HandleAllocated()) return FText;
    HWND h = const_cast<TCustomEdit*>(this)->Handle();
    int n = GetWindowTextLengthW(h);
    // The buffer has one extra place for the terminating null; the copied count is read back and
    // clamped at zero, so only copied characters are converted.
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(h, s.data(), n + 1);
    return Utf8Text(s.data(), static_cast<size_t>(std::max(n, 0)));
}

void TCustomEdit::WndProc(TMessage& m) {
    if (m.Msg == CN_COMMAND) {
        if (HIWORD(m.WParam) == EN_CHANGE) {
            // FText is refreshed on every EN_CHANGE, so it follows what the user types.
            FText = WindowText();
            OnChange(this);
        }
        m.Result = 0;
        return;
    }
    if (m.Msg == CN_CTLCOLORSTATIC && ReadOnly()) m.Msg = CN_CTLCOLOREDIT;  // a read-only edit keeps its own colour
    TWinControl::WndProc(m);
    // A text only to be read leaves Tab, Enter and Escape to the form, and is not selected
    // whole (and scrolled to its end) when the keyboard reaches it.
    if (m.Msg == WM_GETDLGCODE && ReadOnly()) m.Result &= ~(DLGC_WANTALLKEYS | DLGC_HASSETSEL);
}

void TCustomEdit::Properties(TPropFiler& f) {
    TWinControl::Properties(f);
    f.Enum("BorderStyle", FBorderStyle, KEditBorderInfo, [this](int v) { SetBorderStyle(static_cast<TBorderStyle>(v)); }, bsSingleBorder);
    f.Boolean("HideSelection", FHideSelection, [this](bool v) { SetHideSelection(v); }, true);
    f.Boolean("ReadOnly", FReadOnly, [this](bool v) { SetReadOnly(v); }, false);
    f.Boolean("TabStop", FTabStop, [this](bool v) { SetTabStop(v); }, true);
    f.Event("OnChange", OnChange);
}

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner) {
    // The text is published as Text by TEdit::Properties rather than as a caption.
    FPublishCaption = false;
}

void TEdit::Properties(TPropFiler& f) {
    TCustomEdit::Properties(f);
    f.String("Text", FText, [this](const std::string& v) { SetText(v); });
}

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner) {
    FPublishCaption = false;
    FWidth = 185;
    FHeight = 89;
    // Any change to Lines is written into FText and into the window.
    FLines.OnChange = [this](TObject*) { LinesChanged(); };
}

void TMemo::CreateParams(TCreateParams& p) {
    TCustomEdit::CreateParams(p);
    // ES_WANTRETURN makes Enter insert a line break instead of reaching the dialog's default
    // button.
    p.Style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
    // A multiline edit without ES_AUTOHSCROLL wraps its lines, so the style is added whenever
    // wrapping is off or a horizontal bar is asked for.
    if (!FWordWrap || FScrollBars == ssHorizontal || FScrollBars == ssBoth) p.Style |= ES_AUTOHSCROLL;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) p.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) p.Style |= WS_HSCROLL;
    // The window starts empty; CreateWnd then sets the text from Lines.
    p.Caption.clear();
}

void TMemo::CreateWnd() {
    TCustomEdit::CreateWnd();
    if (!HandleAllocated()) return;
    // A limit of zero lifts the edit's text limit to its maximum.
    SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);
    LinesChanged();
}

TStringList& TMemo::Lines() {
    // The window's text is read back only when it differs from the list, and never while
    // LinesChanged is writing it.
    if (HandleAllocated() && !FUpdatingLines) {
        std::string t = WindowText();
        std::string mine;
        // Lines are joined with CRLF, the edit control's own line break, so unchanged text
        // compares equal.
        for (int i = 0; i < FLines.Count(); ++i) { if (i) mine += "\r\n"; mine += FLines[i]; }
        if (t != mine) {
            FUpdatingLines = true;
            TNotifyEvent keep = FLines.OnChange;
            // OnChange is detached during SetText, so reading the text back does not write it into
            // the window again.
            FLines.OnChange = TNotifyEvent();
            FLines.SetText(t);
            FLines.OnChange = keep;
            FUpdatingLines = false;
        }
    }
    return FLines;
}

void TMemo::LinesChanged() {
    std::string t;
    for (int i = 0; i < FLines.Count(); ++i) { if (i) t += "\r\n"; t += FLines[i]; }
    FText = t;
    if (HandleAllocated()) {
        // While the window's text is being replaced, Lines does not read it back.
        FUpdatingLines = true;
        SetWindowTextW(Handle(), WideText(t).c_str());
        FUpdatingLines = false;
    }
}

void TMemo::SetScrollBars(TScrollStyle v) {
    if (v == FScrollBars) return;
    FScrollBars = v;
    // Scroll bar and wrap styles take effect only at creation, so the window is rebuilt.
    if (HandleAllocated()) { DestroyHandle(); HandleNeeded(); }
}

void TMemo::SetWordWrap(bool v) {
    if (v == FWordWrap) return;
    FWordWrap = v;
    if (HandleAllocated()) { DestroyHandle(); HandleNeeded(); }
}

int TMemo::LineCount() {
    if (!HandleAllocated()) return FLines.Count();
    int n = static_cast<int>(SendMessageW(Handle(), EM_GETLINECOUNT, 0, 0));
    // The window counts an empty last line after a final line break.
    int len = GetWindowTextLengthW(Handle());
    if (len == 0) return 0;
    int lastStart = static_cast<int>(SendMessageW(Handle(), EM_LINEINDEX, static_cast<WPARAM>(n - 1), 0));
    if (lastStart == len) --n;
    return n;
}

void TMemo::AppendText(const std::string& text) {
    HWND h = Handle();
    int len = GetWindowTextLengthW(h);
    // Putting an empty selection at the end makes EM_REPLACESEL insert there.
    SendMessageW(h, EM_SETSEL, static_cast<WPARAM>(len), len);
    std::string s = text;
    if (len > 0 && LineCount() > 0) {
        // Continue after the last line.
        int n = static_cast<int>(SendMessageW(h, EM_GETLINECOUNT, 0, 0));
        int lastStart = static_cast<int>(SendMessageW(h, EM_LINEINDEX, static_cast<WPARAM>(n - 1), 0));
        // For example, with text "a" the last line starts at 0 but the length is 1, so a line
        // break is put first; text that already ends with a break gets none.
        if (lastStart != len) s = "\r\n" + s;
    }
    SendMessageW(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WideText(s).c_str()));
    FText.clear();
}

void TMemo::DeleteFirstLines(int count) {
    if (count <= 0) return;
    HWND h = Handle();
    int total = static_cast<int>(SendMessageW(h, EM_GETLINECOUNT, 0, 0));
    // The end is the start of line count, so whole lines and their breaks go; for "a\r\nb\r\nc", a
    // count of 1 gives 3 and removes "a\r\n", and a count of total or more clears everything.
    int end = count >= total ? GetWindowTextLengthW(h) : static_cast<int>(SendMessageW(h, EM_LINEINDEX, static_cast<WPARAM>(count), 0));
    SendMessageW(h, EM_SETSEL, 0, end);
    SendMessageW(h, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
}

void TMemo::Properties(TPropFiler& f) {
    TCustomEdit::Properties(f);
    // Lines() is used here so that text typed into the window is read before filing.
    f.Strings("Lines", Lines());
    f.Enum("ScrollBars", FScrollBars, KScrollInfo, [this](int v) { SetScrollBars(static_cast<TScrollStyle>(v)); }, ssNone);
    f.Boolean("WordWrap", FWordWrap, [this](bool v) { SetWordWrap(v); }, true);
}
