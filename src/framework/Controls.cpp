/*
 * Implements the control tree, in which TControl holds bounds, visibility, colour, font and text
 * and reacts to its own changes by sending itself CM_ messages through Perform and WndProc.
 * TWinControl owns a platform window, created on demand by Handle through CreateHandle,
 * CreateParams and CreateWnd. It also keeps the child list that it aligns, paints for non-windowed
 * children and routes mouse input through. Every framework window runs KestrinWndProc, which finds
 * its object through a window property and hands the message to the virtual WndProc. Notifications
 * that child windows send their parent come back to the child as CN_ messages, and colour and font
 * changes pass down to children that inherit them.
 */
#include "framework/Controls.h"
#include "framework/Forms.h"
#include "framework/Menus.h"
#include "base/CodePage.h"
#include <algorithm>
#include <windowsx.h>

// Registered by RegisterWindowClass and used by CreateWnd whenever TCreateParams::WinClassName is
// left empty.
const wchar_t* const KWindowClassName = L"KestrinWindow";

LRESULT CALLBACK KestrinWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);

namespace {

// Listed in the order of TAlign's enumerators, so an alignment's value indexes its name;
// KAlignInfo's count of 6 must match the list.
const char* const KAlignNames[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
const TEnumInfo KAlignInfo = {KAlignNames, 6};
// Pairs each named TCursor value with its streamed identifier for the Cursor property;
// KCursorMap's count of 16 must equal the number of entries.
const TIntIdent KCursors[] = {
    {crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"}, {crIBeam, "crIBeam"},
    {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"}, {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"}, {crHourGlass, "crHourGlass"}, {crNo, "crNo"}, {crAppStart, "crAppStart"},
    {crHelp, "crHelp"}, {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
};
const TIntIdentMap KCursorMap = {KCursors, 16};
// Name of the window property that holds each window's TWinControl pointer; KestrinWndProc,
// CreateWnd and FromHandle all rely on it.
const wchar_t* const KControlProp = L"KestrinControl";

// Each TWinControl takes the next value in its constructor, so ids start at 100 and rise by one
// per control. CreateWnd uses the id for child windows, and WM_MEASUREITEM finds the child by it.
int GNextControlId = 100;
// Set by CreateWnd just before CreateWindowExW, because the new window gets messages before that
// call returns and before any property is on it; KestrinWndProc takes the pointer from here.
TWinControl* GCreating = nullptr;

// Maps a TCursor to a system cursor resource. crDefault, crNone and any unlisted value give
// nullptr, and WM_SETCURSOR then falls through to default handling.
LPCWSTR CursorResource(TCursor c) {
    switch (c) {
    case crArrow: return IDC_ARROW;
    case crCross: return IDC_CROSS;
    case crIBeam: return IDC_IBEAM;
    case crSizeNESW: return IDC_SIZENESW;
    case crSizeNS: return IDC_SIZENS;
    case crSizeNWSE: return IDC_SIZENWSE;
    case crSizeWE: return IDC_SIZEWE;
    case crUpArrow: return IDC_UPARROW;
    case crHourGlass: return IDC_WAIT;
    case crNo: return IDC_NO;
    case crAppStart: return IDC_APPSTARTING;
    case crHelp: return IDC_HELP;
    case crHandPoint: return IDC_HAND;
    case crSizeAll: return IDC_SIZEALL;
    default: return nullptr;
    }
}

// Registers the class once per process through the static flag. CS_DBLCLKS is what makes the
// platform send WM_LBUTTONDBLCLK, which WndProc handles. The icon is the module's resource named
// MAINICON.
void RegisterWindowClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSW wc = {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = KestrinWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = KWindowClassName;
    wc.hIcon = LoadIconW(wc.hInstance, L"MAINICON");
    RegisterClassW(&wc);
    done = true;
}

// Turns the MK_ flags of a mouse message's WPARAM into TShiftState bits. For example, MK_SHIFT |
// MK_LBUTTON gives ssShift | ssLeft = 9. Alt is not among those flags, so it is read from the
// keyboard state, where a negative GetKeyState value means the key is down.
TShiftState KeysToShift(WPARAM keys) {
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

}  // namespace

// ---- window procedure ------------------------------------------------------------------------

LRESULT CALLBACK KestrinWndProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    // Messages sent while CreateWindowExW runs arrive before the property exists. The pending
    // GCreating control is bound to the first one: its FHandle is set and the property stored.
    // GCreating is then cleared so that no other window can claim it.
    auto* c = static_cast<TWinControl*>(GetPropW(hwnd, KControlProp));
    if (!c && GCreating) {
        c = GCreating;
        GCreating = nullptr;
        c->FHandle = hwnd;
        SetPropW(hwnd, KControlProp, c);
    }
    // A window with no stored object and no pending one gets plain default processing.
    if (!c) return DefWindowProcW(hwnd, msg, w, l);
    TMessage m = {msg, w, l, 0};
    c->WndProc(m);
    // WM_NCDESTROY is the last message a window gets, so the property is removed here. FHandle is
    // cleared only if it still names this window, which keeps a newer window the control may
    // already own.
    if (msg == WM_NCDESTROY) {
        RemovePropW(hwnd, KControlProp);
        if (c->FHandle == hwnd) c->FHandle = nullptr;
    }
    return m.Result;
}

// Gives null for a null handle and for any window without the property, such as a platform window
// the framework did not create or subclass.
TWinControl* TWinControl::FromHandle(HWND h) {
    return h ? static_cast<TWinControl*>(GetPropW(h, KControlProp)) : nullptr;
}

// ---- TControl --------------------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // Every font change runs FontChanged, which also drops ParentFont unless the change came from
    // CopyParentFont.
    FFont.OnChange = [this](TObject*) { FontChanged(); };
}

// Owned components go first. Then the popup menu's free notification is withdrawn so the menu
// holds no pointer to this object. Finally the control is taken out of its parent's child list.
TControl::~TControl() {
    DestroyComponents();
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    SetParent(nullptr);
}

// Does nothing for the current parent and throws when asked to parent itself. The old parent
// removes the control before the new one inserts it, and those two methods set FParent.
void TControl::SetParent(TWinControl* parent) {
    if (parent == FParent) return;
    if (parent == this) throw Exception("A control cannot be its own parent");
    if (FParent) FParent->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// Used when the parent is set through the component interface. Only a TWinControl is taken as
// parent; any other component is ignored.
void TControl::SetParentComponent(TComponent* parent) {
    if (auto* p = dynamic_cast<TWinControl*>(parent)) SetParent(p);
}

// Climbs to the topmost ancestor and gives null unless that root is a TCustomForm.
TCustomForm* TControl::ParentForm() const {
    const TControl* c = this;
    while (c->FParent) c = c->FParent;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// Negative sizes become 0, and unchanged bounds return early. The parent is invalidated before the
// move so the old area repaints, and Invalidate afterwards marks the new one. An aligned control
// makes its parent realign; if that realign is the caller, its FAligning flag stops the recursion.
void TControl::SetBounds(int left, int top, int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    if (FParent) FParent->Invalidate();
    FLeft = left; FTop = top; FWidth = width; FHeight = height;
    if (FParent && FAlign != alNone) FParent->Realign();
    Invalidate();
}

// Adds each ancestor's offset until it reaches a windowed control that has a window, which then
// converts through the platform. For example, a graphic control at (10,20) on a panel with a
// window turns (1,1) into (11,21) in the panel's client space before the platform conversion. With
// no window anywhere, the result is the plain sum of offsets.
TPoint TControl::ClientToScreen(TPoint p) const {
    const TControl* c = this;
    while (c) {
        if (auto* w = dynamic_cast<const TWinControl*>(c); w && w->HandleAllocated()) {
            POINT pt = {p.X, p.Y};
            ::ClientToScreen(const_cast<TWinControl*>(w)->Handle(), &pt);
            return {pt.x, pt.y};
        }
        p.X += c->FLeft;
        p.Y += c->FTop;
        c = c->FParent;
    }
    return p;
}

TPoint TControl::ScreenToClient(TPoint p) const {
    // Finds the screen position of the client origin and subtracts it, so it has the same
    // window-or-offset rules as ClientToScreen.
    TPoint o = ClientToScreen({0, 0});
    return {p.X - o.X, p.Y - o.Y};
}

// The parent realigns on any change. Setting alNone leaves the control where the last alignment
// put it.
void TControl::SetAlign(TAlign a) {
    if (a == FAlign) return;
    FAlign = a;
    if (FParent) FParent->Realign();
}

// Invalidate does nothing while the control is hidden, so the area is invalidated before hiding
// and after showing. Either way the covered area repaints. AlignControls skips hidden controls, so
// an aligned control makes its parent realign.
void TControl::SetVisible(bool v) {
    if (v == FVisible) return;
    if (!v) Invalidate();
    FVisible = v;
    if (v) Invalidate();
    Perform(CM_VISIBLECHANGED, v);
    if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::SetEnabled(bool v) {
    if (v == FEnabled) return;
    FEnabled = v;
    Perform(CM_ENABLEDCHANGED);
}

// Setting a colour explicitly ends colour inheritance from the parent.
void TControl::SetColor(TColor c) {
    if (c == FColor) return;
    FColor = c;
    FParentColor = false;
    Perform(CM_COLORCHANGED);
}

// Unlike SetColor, this keeps FParentColor set. It sends CM_COLORCHANGED only when the colour
// really differs.
void TControl::CopyParentColor() {
    if (!FParent || FParent->Color() == FColor) return;
    FColor = FParent->Color();
    Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool v) {
    if (v == FParentColor) return;
    FParentColor = v;
    if (v) CopyParentColor();
}

// Assign fires the font's OnChange, which runs FontChanged. FSettingFont tells FontChanged that
// the change came from the parent, so ParentFont stays true. The flag is cleared on an exception
// too, so later user changes still end inheritance.
void TControl::CopyParentFont() {
    if (!FParent) return;
    FSettingFont = true;
    try {
        FFont.Assign(FParent->Font());
    } catch (...) {
        FSettingFont = false;
        throw;
    }
    FSettingFont = false;
}

void TControl::SetParentFont(bool v) {
    if (v == FParentFont) return;
    FParentFont = v;
    if (v) CopyParentFont();
}

void TControl::FontChanged() {
    if (!FSettingFont) FParentFont = false;
    Perform(CM_FONTCHANGED);
}

void TControl::SetText(const std::string& s) {
    if (s == FText) return;
    FText = s;
    Perform(CM_TEXTCHANGED);
}

// Registers for free notification so that Notification clears FPopupMenu if the menu is destroyed
// first.
void TControl::SetPopupMenu(TPopupMenu* m) {
    if (m == FPopupMenu) return;
    if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
    FPopupMenu = m;
    if (m) m->FreeNotification(this);
}

void TControl::Notification(TComponent* c, TOperation op) {
    TComponent::Notification(c, op);
    if (op == opRemove && c == FPopupMenu) FPopupMenu = nullptr;
}

// Marks the rectangle the control covers in its parent's client coordinates and erases the
// background. It does nothing when the control is hidden or unparented, or when the parent has no
// window.
void TControl::Invalidate() {
    if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
    RECT r = {FLeft, FTop, FLeft + FWidth, FTop + FHeight};
    InvalidateRect(FParent->Handle(), &r, TRUE);
}

// A non-windowed control has no window of its own, so the parent's pending paint is flushed.
void TControl::Update() { if (FParent) FParent->Update(); }

// Moving the control to the end of the list makes PaintControls draw it last and ControlAtPos find
// it first, so it appears on top and gets the mouse first. A windowed control with a window is
// also raised in the platform's z-order.
void TControl::BringToFront() {
    if (!FParent) return;
    auto& v = FParent->FControls;
    auto it = std::find(v.begin(), v.end(), this);
    if (it != v.end()) { v.erase(it); v.push_back(this); }
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        SetWindowPos(w->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Invalidate();
}

// Runs the virtual WndProc at once, bypassing the message queue. The result starts at 0 and keeps
// whatever the handler stores.
LRESULT TControl::Perform(UINT msg, WPARAM w, LPARAM l) {
    TMessage m = {msg, w, l, 0};
    WndProc(m);
    return m.Result;
}

// CM_VISIBLECHANGED is listed so it never reaches DefaultHandler. Any message not listed goes to
// DefaultHandler, which a windowed control passes on to its window.
void TControl::WndProc(TMessage& m) {
    switch (m.Msg) {
    case CM_ENABLEDCHANGED: case CM_FONTCHANGED: Invalidate(); break;
    case CM_COLORCHANGED: ColorChanged(); Invalidate(); break;
    case CM_PARENTCOLORCHANGED: if (FParentColor) CopyParentColor(); break;
    case CM_PARENTFONTCHANGED: if (FParentFont) CopyParentFont(); break;
    case CM_MOUSEENTER: FMouseInControl = true; break;
    case CM_MOUSELEAVE: FMouseInControl = false; break;
    case CM_TEXTCHANGED: TextChanged(); break;
    case CM_VISIBLECHANGED: break;
    default: DefaultHandler(m); break;
    }
}

void TControl::Click() { OnClick(this); }
void TControl::DblClick() { OnDblClick(this); }
void TControl::MouseDown(TMouseButton b, TShiftState s, int x, int y) { OnMouseDown(this, b, s, x, y); }
void TControl::MouseUp(TMouseButton b, TShiftState s, int x, int y) { OnMouseUp(this, b, s, x, y); }

// Each trailing argument is the property's default. Font comes before ParentFont: assigning a
// loaded font clears ParentFont through FontChanged, and a ParentFont value applied afterwards
// settles the final state.
void TControl::Properties(TPropFiler& f) {
    TComponent::Properties(f);
    f.Integer("Left", FLeft, [this](int32_t v) { SetLeft(v); }, std::nullopt);
    f.Integer("Top", FTop, [this](int32_t v) { SetTop(v); }, std::nullopt);
    f.Integer("Width", FWidth, [this](int32_t v) { SetWidth(v); }, std::nullopt);
    f.Integer("Height", FHeight, [this](int32_t v) { SetHeight(v); }, std::nullopt);
    f.Enum("Align", FAlign, KAlignInfo, [this](int v) { SetAlign(static_cast<TAlign>(v)); }, alNone);
    if (FPublishCaption) f.String("Caption", FText, [this](const std::string& v) { SetText(v); });
    // While ParentColor is on, the current colour is passed as its own default.
    if (FPublishColor) {
        if (!FParentColor) f.Color("Color", FColor, [this](TColor v) { SetColor(v); }, FColorDefault);
        else f.Color("Color", FColor, [this](TColor v) { SetColor(v); }, FColor);  // derived: not stored
    }
    f.IntegerIdent("Cursor", FCursor, KCursorMap, [this](int32_t v) { SetCursor(static_cast<TCursor>(v)); }, crDefault);
    f.Boolean("Enabled", FEnabled, [this](bool v) { SetEnabled(v); }, true);
    if (FPublishFont) {
        f.Object("Font", FFont, !FParentFont);
        f.Boolean("ParentFont", FParentFont, [this](bool v) { SetParentFont(v); }, true);
    }
    if (FPublishColor) f.Boolean("ParentColor", FParentColor, [this](bool v) { SetParentColor(v); }, FParentColorDefault);
    f.Component("PopupMenu", FPopupMenu, [this](TComponent* c) { SetPopupMenu(dynamic_cast<TPopupMenu*>(c)); });
    f.Boolean("Visible", FVisible, [this](bool v) { SetVisible(v); }, FVisibleDefault);
    f.Event("OnClick", OnClick);
    f.Event("OnDblClick", OnDblClick);
}

// ---- TWinControl -----------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) { FControlId = GNextControlId++; }

// Owned components are destroyed first. Each remaining child's destructor calls
// SetParent(nullptr), which takes it out of FControls, so the loop always shrinks the list. The
// window is destroyed after the children, and the measuring canvas is freed last.
TWinControl::~TWinControl() {
    DestroyComponents();
    while (!FControls.empty()) delete FControls.back();
    DestroyHandle();
    delete FControlCanvas;
}

// Creates the window on first use. If creation fails, it throws EOutOfResources with the
// platform's last error code. HandleAllocated only tests for a window and never creates one.
HWND TWinControl::Handle() {
    if (!FHandle) CreateHandle();
    if (!FHandle) throw EOutOfResources("Error creating window (" + std::to_string(GetLastError()) + ")");
    return FHandle;
}

// A parent without a window is created first. Its CreateHandle creates this window too if this
// control is visible. After its own window is made, the control takes its place in sibling order,
// receives the font, creates its visible windowed children and realigns them.
void TWinControl::CreateHandle() {
    if (FHandle) return;
    if (Parent() && !Parent()->HandleAllocated()) {
        Parent()->HandleNeeded();  // creates this window too
        if (FHandle) return;
    }
    CreateWnd();
    if (!FHandle) return;
    PlaceInSiblingOrder();
    SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), FALSE);
    // Hidden children get their windows when they are first shown (or their handle is asked
    // for): a form's hidden pages then cost nothing when it opens.
    for (TControl* c : FControls)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Visible()) w->CreateHandle();
    Realign();
}

// A window made after later siblings already have theirs goes behind its predecessor, so that
// the stacking and tab order stay those of the control list.
void TWinControl::PlaceInSiblingOrder() {
    // For example, if siblings A, B and C are listed with A and C already windowed, B goes behind
    // A, which puts it between A and C. If no earlier sibling has a window, B goes to HWND_TOP.
    if (!Parent()) return;
    const auto& siblings = Parent()->FControls;
    auto self = std::find(siblings.begin(), siblings.end(), this);
    if (self == siblings.end()) return;
    bool laterHasWindow = std::any_of(self + 1, siblings.end(), [](TControl* c) {
        auto* w = dynamic_cast<TWinControl*>(c);
        return w && w->HandleAllocated();
    });
    if (!laterHasWindow) return;
    HWND after = HWND_TOP;
    for (auto it = siblings.begin(); it != self; ++it)
        if (auto* w = dynamic_cast<TWinControl*>(*it); w && w->HandleAllocated()) after = w->FHandle;
    SetWindowPos(FHandle, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Builds the style from the control's current state, and subclasses can override it to choose a
// platform class or styles. WS_EX_CONTROLPARENT lets dialog-style tab navigation reach into an
// own-painted window's children. Asking for Parent()->Handle() creates the parent's window if
// needed.
void TWinControl::CreateParams(TCreateParams& p) {
    p.Caption = FText;
    p.Style = WS_CHILD | WS_CLIPSIBLINGS;
    if (Visible()) p.Style |= WS_VISIBLE;
    if (FTabStop) p.Style |= WS_TABSTOP;
    if (!Enabled()) p.Style |= WS_DISABLED;
    if (FOwnPaint) {
        p.Style |= WS_CLIPCHILDREN;
        p.ExStyle |= WS_EX_CONTROLPARENT;
    }
    p.X = FLeft; p.Y = FTop; p.Width = FWidth; p.Height = FHeight;
    p.WndParent = Parent() ? Parent()->Handle() : nullptr;
}

// Windows of the framework's class are bound through GCreating during creation. A platform class
// is subclassed after creation: the property is set and the class's procedure is saved in
// FDefWndProc for DefaultHandler, so messages sent during its creation reach only that procedure.
// Child windows get FControlId as their id. On failure FHandle stays null, and Handle throws.
void TWinControl::CreateWnd() {
    TCreateParams p;
    CreateParams(p);
    HINSTANCE inst = GetModuleHandleW(nullptr);
    const std::wstring caption = WideText(p.Caption);
    HMENU id = (p.Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(FControlId)) : nullptr;
    if (p.WinClassName.empty()) {
        RegisterWindowClass();
        GCreating = this;
        HWND h = CreateWindowExW(p.ExStyle, KWindowClassName, caption.c_str(), p.Style, p.X, p.Y, p.Width, p.Height,
                                 p.WndParent, id, inst, nullptr);
        GCreating = nullptr;
        if (!h) return;
        FHandle = h;
    } else {
        HWND h = CreateWindowExW(p.ExStyle, WideText(p.WinClassName).c_str(), caption.c_str(), p.Style, p.X, p.Y, p.Width,
                                 p.Height, p.WndParent, id, inst, nullptr);
        if (!h) return;
        FHandle = h;
        SetPropW(h, KControlProp, this);
        FDefWndProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(KestrinWndProc)));
    }
}

// DestroyWindow also destroys child windows, and KestrinWndProc clears their FHandle on
// WM_NCDESTROY. The canvas is detached so it keeps no handle for a destroyed window.
void TWinControl::DestroyHandle() {
    if (!FHandle) return;
    HWND h = FHandle;
    DestroyWindow(h);
    FHandle = nullptr;
    if (FControlCanvas) FControlCanvas->SetHandle(nullptr);
}

// Messages in the framework range (CM_BASE up to CN_BASE + 0x400) never reach the platform;
// unhandled ones return 0. A reflected colour request sets the text and background colours on the
// child's DC and returns FBackBrush's handle, so that brush must outlive its use.
void TWinControl::DefaultHandler(TMessage& m) {
    if (m.Msg >= CM_BASE && m.Msg < CN_BASE + 0x400) {
        // Reflected colour requests: the control's own colours.
        if (m.Msg == CN_CTLCOLOREDIT || m.Msg == CN_CTLCOLORSTATIC || m.Msg == CN_CTLCOLORBTN) {
            HDC dc = reinterpret_cast<HDC>(m.WParam);
            SetTextColor(dc, ColorToRGB(Font().Color()));
            SetBkColor(dc, ColorToRGB(Color()));
            FBackBrush.SetColor(Color());
            m.Result = reinterpret_cast<LRESULT>(FBackBrush.Handle());
            return;
        }
        m.Result = 0;
        return;
    }
    if (!FHandle) { m.Result = 0; return; }
    // A subclassed platform window goes to its class's procedure; the framework's own class goes
    // to DefWindowProcW.
    m.Result = CallWindowProcW(FDefWndProc ? FDefWndProc : DefWindowProcW, FHandle, m.Msg, m.WParam, m.LParam);
}

// A new child goes last, so it paints on top. It takes the parent's colour and font if it inherits
// them. A windowed child gets its window at once when this control already has one.
void TWinControl::InsertControl(TControl* c) {
    FControls.push_back(c);
    c->FParent = this;
    if (c->FParentColor) c->CopyParentColor();
    if (c->FParentFont) c->CopyParentFont();
    if (FHandle)
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->CreateHandle();
    if (c->Align() != alNone) Realign();
    c->Invalidate();
}

// A control not in the list is ignored. It is invalidated while still parented so its area
// repaints, and its window is destroyed. The mouse and pressed pointers are cleared so they never
// point at a removed child. A parent that is being destroyed skips the realign.
void TWinControl::RemoveControl(TControl* c) {
    auto it = std::find(FControls.begin(), FControls.end(), c);
    if (it == FControls.end()) return;
    c->Invalidate();
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->DestroyHandle();
    FControls.erase(it);
    c->FParent = nullptr;
    if (FMouseControl == c) FMouseControl = nullptr;
    if (FPressedControl == c) FPressedControl = nullptr;
    if (c->Align() != alNone && !IsDestroying()) Realign();
}

void TWinControl::SetTabStop(bool v) {
    if (v == FTabStop) return;
    FTabStop = v;
    if (FHandle) {
        LONG s = GetWindowLongW(FHandle, GWL_STYLE);
        SetWindowLongW(FHandle, GWL_STYLE, v ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP));
    }
}

bool TWinControl::Focused() const { return FHandle && GetFocus() == FHandle; }

// Checks only that this control and every ancestor are visible and enabled; whether a window
// exists plays no part.
bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() { ::SetFocus(Handle()); }

// For example, m = 144 and d = 96 turn bounds (10,20,75,25) into (15,30,113,38), because MulDiv
// rounds 112.5 and 37.5 upwards. Inherited fonts are left alone because they follow the parent.
// The children's own children are scaled by the recursive call.
void TWinControl::ScaleControls(int m, int d) {
    // Aligned once all are scaled: the alignment orders its controls by where they are.
    FAligning = true;
    for (TControl* c : FControls) {
        c->SetBounds(MulDiv(c->Left(), m, d), MulDiv(c->Top(), m, d), MulDiv(c->Width(), m, d), MulDiv(c->Height(), m, d));
        if (!c->ParentFont()) c->Font().SetHeight(MulDiv(c->Font().Height(), m, d));
        if (auto* w = dynamic_cast<TWinControl*>(c)) w->ScaleControls(m, d);
    }
    FAligning = false;
    Realign();
}

// The canvas is created on first use and takes this control's font on every call. Without a
// handle, it is given one memory DC that the whole process shares; that DC is created once and
// never freed.
TCanvas& TWinControl::ControlCanvas() {
    if (!FControlCanvas) FControlCanvas = new TCanvas();
    FControlCanvas->Font().Assign(Font());
    if (!FControlCanvas->HandleAllocated()) {
        // A memory context is enough for measuring and never has to be given back to a window.
        static HDC measure = CreateCompatibleDC(nullptr);
        FControlCanvas->SetHandle(measure);
    }
    return *FControlCanvas;
}

// With a window, SetWindowPos triggers WM_SIZE and WM_MOVE, whose handler re-reads the rectangle
// and realigns. Without one, the children are realigned here directly. The window repaints itself,
// so unlike TControl::SetBounds the parent is not invalidated.
void TWinControl::SetBounds(int left, int top, int width, int height) {
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    FLeft = left; FTop = top; FWidth = width; FHeight = height;
    if (FHandle) {
        SetWindowPos(FHandle, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        Realign();
    }
    if (Parent() && Align() != alNone) Parent()->Realign();
}

// SW_SHOWNA shows the window without activating it. CreateHandle skips hidden children, so a
// control shown for the first time under a parent that already has a window creates its window
// here.
void TWinControl::SetVisible(bool v) {
    if (v == Visible()) return;
    TControl::SetVisible(v);
    if (FHandle) ShowWindow(FHandle, v ? SW_SHOWNA : SW_HIDE);
    else if (v && Parent() && Parent()->HandleAllocated()) CreateHandle();  // created visible
}

void TWinControl::SetEnabled(bool v) {
    if (v == Enabled()) return;
    TControl::SetEnabled(v);
    if (FHandle) EnableWindow(FHandle, v);
}

// The new text goes straight to an existing window, converted by WideText.
void TWinControl::SetText(const std::string& s) {
    if (s == FText) return;
    FText = s;
    if (FHandle) SetWindowTextW(FHandle, WideText(s).c_str());
    Perform(CM_TEXTCHANGED);
}

// Invalidates the whole client area of this control's own window, and does nothing without one.
void TWinControl::Invalidate() {
    if (FHandle) InvalidateRect(FHandle, nullptr, TRUE);
}

void TWinControl::Update() {
    if (FHandle) UpdateWindow(FHandle);
}

// The window is redrawn with the new font, and then each child is told so that those inheriting
// the font copy it.
void TWinControl::FontChanged() {
    TControl::FontChanged();
    if (FHandle) SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
    for (TControl* c : FControls) c->Perform(CM_PARENTFONTCHANGED);
}

// FAligning blocks re-entry from the SetBounds calls that alignment makes and from ScaleControls.
// It is reset on an exception so later realigns still run.
void TWinControl::Realign() {
    if (FAligning) return;
    FAligning = true;
    try {
        TRect r = ClientRect();
        AlignControls(r);
    } catch (...) {
        FAligning = false;
        throw;
    }
    FAligning = false;
}

// Each alignment cuts a strip off r, in the order top, bottom, left, right, client. For example,
// with a 200x100 client, a top control 20 high gets (0,0,200,20); a left control 50 wide then gets
// (0,20,50,80); an alClient control gets (50,20,150,80). Sorting by current position keeps the
// on-screen order, and stable sorting keeps list order for ties. Every alClient control gets the
// same rectangle.
void TWinControl::AlignControls(TRect& r) {
    static const TAlign order[] = {alTop, alBottom, alLeft, alRight, alClient};
    for (TAlign a : order) {
        std::vector<TControl*> list;
        for (TControl* c : FControls)
            if (c->Align() == a && c->Visible()) list.push_back(c);
        std::stable_sort(list.begin(), list.end(), [a](TControl* x, TControl* y) {
            switch (a) {
            case alTop: return x->Top() < y->Top();
            case alBottom: return x->Top() + x->Height() > y->Top() + y->Height();
            case alLeft: return x->Left() < y->Left();
            case alRight: return x->Left() + x->Width() > y->Left() + y->Width();
            default: return false;
            }
        });
        for (TControl* c : list) {
            int w = c->Width(), h = c->Height();
            switch (a) {
            case alTop: c->SetBounds(r.Left, r.Top, r.Width(), h); r.Top += h; break;
            case alBottom: c->SetBounds(r.Left, r.Bottom - h, r.Width(), h); r.Bottom -= h; break;
            case alLeft: c->SetBounds(r.Left, r.Top, w, r.Height()); r.Left += w; break;
            case alRight: c->SetBounds(r.Right - w, r.Top, w, r.Height()); r.Right -= w; break;
            case alClient: c->SetBounds(r.Left, r.Top, r.Width(), r.Height()); break;
            default: break;
            }
        }
    }
}

// Paints on a temporary canvas that uses the caller's DC with this control's font and colour. The
// DC belongs to the caller, so the canvas lets go of it afterwards.
void TWinControl::PaintWindow(HDC dc) {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Font().Assign(Font());
    canvas.Brush().SetColor(Color());
    Paint(canvas);
    canvas.SetHandle(nullptr);
}

// Paints visible, non-empty, non-windowed children in list order, so later ones cover earlier
// ones. Moving the viewport origin and clipping lets each child paint from (0,0) within its own
// rectangle. SaveDC and RestoreDC undo both changes, also when Paint throws.
void TWinControl::PaintControls(HDC dc) {
    for (TControl* c : FControls) {
        if (dynamic_cast<TWinControl*>(c) || !c->Visible() || c->Width() == 0 || c->Height() == 0) continue;
        int saved = SaveDC(dc);
        POINT old;
        SetViewportOrgEx(dc, c->Left(), c->Top(), &old);
        IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
        TCanvas canvas;
        canvas.SetHandle(dc);
        canvas.Font().Assign(c->Font());
        canvas.Brush().SetColor(c->Color());
        try {
            c->Paint(canvas);
        } catch (...) {
            canvas.SetHandle(nullptr);
            RestoreDC(dc, saved);
            throw;
        }
        canvas.SetHandle(nullptr);
        RestoreDC(dc, saved);
    }
}

// Searches from the topmost child down and skips windowed children, whose windows get their own
// mouse messages. x and y are in this control's client coordinates.
TControl* TWinControl::ControlAtPos(int x, int y) {
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TWinControl*>(c) || !c->Visible()) continue;
        if (PtInRect(c->BoundsRect(), x, y)) return c;
    }
    return nullptr;
}

// CM_MOUSELEAVE goes to the old child before CM_MOUSEENTER goes to the new one.
void TWinControl::UpdateMouseControl(int x, int y) {
    TControl* c = ControlAtPos(x, y);
    if (c == FMouseControl) return;
    TControl* old = FMouseControl;
    FMouseControl = c;
    if (old) old->Perform(CM_MOUSELEAVE);
    if (c) c->Perform(CM_MOUSEENTER);
}

void TWinControl::WndProc(TMessage& m) {
    switch (m.Msg) {
    // A child window's notification carries its handle in LParam and comes back to it as
    // CN_COMMAND. Menu and accelerator commands, which have a zero LParam, fall through to default
    // handling.
    case WM_COMMAND:
        if (m.LParam) {
            if (TWinControl* c = FromHandle(reinterpret_cast<HWND>(m.LParam)); c && c != this) {
                m.Result = c->Perform(CN_COMMAND, m.WParam, m.LParam);
                return;
            }
        }
        break;
    case WM_DRAWITEM: {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
        if (TWinControl* c = FromHandle(d->hwndItem); c && c != this) {
            m.Result = c->Perform(CN_DRAWITEM, m.WParam, m.LParam);
            return;
        }
        break;
    }
    // WM_MEASUREITEM carries no window handle, so the child is found by the control id it got at
    // creation. Only direct windowed children are searched.
    case WM_MEASUREITEM: {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
        for (TControl* c : FControls)
            if (auto* w = dynamic_cast<TWinControl*>(c); w && w->FControlId == static_cast<int>(mi->CtlID)) {
                m.Result = w->Perform(CN_MEASUREITEM, m.WParam, m.LParam);
                return;
            }
        break;
    }
    // Reflected as CN_BASE plus the original message, which the child's DefaultHandler answers
    // with its own colours.
    case WM_CTLCOLOREDIT: case WM_CTLCOLORSTATIC: case WM_CTLCOLORBTN:
        if (TWinControl* c = FromHandle(reinterpret_cast<HWND>(m.LParam)); c && c != this) {
            m.Result = c->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
            return;
        }
        break;
    // Fills the client area with Color; a result of 1 tells the platform the background is erased.
    case WM_ERASEBKGND:
        if (FOwnPaint) {
            RECT r;
            GetClientRect(FHandle, &r);
            FBackBrush.SetColor(Color());
            ::FillRect(reinterpret_cast<HDC>(m.WParam), &r, FBackBrush.Handle());
            m.Result = 1;
            return;
        }
        break;
    case WM_PAINT:
        if (FOwnPaint) {
            PAINTSTRUCT ps;
            // A DC passed in WParam is painted directly. Otherwise BeginPaint and EndPaint bracket
            // the paint, with EndPaint also run on an exception. The window paints first and its
            // non-windowed children paint over it.
            HDC dc = m.WParam ? reinterpret_cast<HDC>(m.WParam) : BeginPaint(FHandle, &ps);
            try {
                PaintWindow(dc);
                PaintControls(dc);
            } catch (...) {
                if (!m.WParam) EndPaint(FHandle, &ps);
                throw;
            }
            if (!m.WParam) EndPaint(FHandle, &ps);
            m.Result = 0;
            return;
        }
        break;
    // After default handling, the real window rectangle, mapped to the parent's client coordinates
    // for child windows, is copied into the bounds fields. This keeps them in step with moves the
    // platform or the user makes. Every WM_SIZE realigns the children and fires OnResize.
    case WM_SIZE: case WM_MOVE: {
        DefaultHandler(m);
        RECT r;
        GetWindowRect(FHandle, &r);
        if (Parent() && (GetWindowLongW(FHandle, GWL_STYLE) & WS_CHILD))
            MapWindowPoints(nullptr, Parent()->Handle(), reinterpret_cast<POINT*>(&r), 2);
        bool resized = (r.right - r.left) != FWidth || (r.bottom - r.top) != FHeight || m.Msg == WM_SIZE;
        FLeft = r.left; FTop = r.top; FWidth = r.right - r.left; FHeight = r.bottom - r.top;
        if (m.Msg == WM_SIZE && resized) {
            Realign();
            Resize();
        }
        return;
    }
    // The first move inside sends CM_MOUSEENTER. Leave tracking is requested once per entry so a
    // WM_MOUSELEAVE follows, and the hovered non-windowed child is updated before default
    // handling.
    case WM_MOUSEMOVE:
        if (!FMouseInControl) {
            Perform(CM_MOUSEENTER);
        }
        if (!FTrackingLeave) {
            TRACKMOUSEEVENT t = {sizeof(t), TME_LEAVE, FHandle, 0};
            FTrackingLeave = TrackMouseEvent(&t) != FALSE;
        }
        UpdateMouseControl(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
        break;
    // Resetting FTrackingLeave re-arms tracking on the next move. If ControlAtPos finds no child
    // at the point passed, the hovered child is cleared and gets CM_MOUSELEAVE.
    case WM_MOUSELEAVE:
        FTrackingLeave = false;
        UpdateMouseControl(-100000, -100000);
        if (FMouseInControl) Perform(CM_MOUSELEAVE);
        m.Result = 0;
        return;
    // On a non-windowed child, an enabled child is remembered and the mouse captured so the
    // release arrives even outside the window. It gets coordinates relative to itself. A disabled
    // child still takes the click, so nothing else sees it.
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: {
        int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
        TMouseButton b = m.Msg == WM_LBUTTONDOWN ? mbLeft : mbRight;
        if (TControl* c = ControlAtPos(x, y)) {
            if (c->Enabled()) {
                FPressedControl = c;
                SetCapture(FHandle);
                c->MouseDown(b, KeysToShift(m.WParam), x - c->Left(), y - c->Top());
            }
            m.Result = 0;
            return;
        }
        MouseDown(b, KeysToShift(m.WParam), x, y);
        break;
    }
    // The pressed child gets MouseUp. It gets Click only for the left button released inside its
    // bounds: released at (70,15), a child at (10,10) sized 50x20 gets no Click. Own-painted
    // windows click on any left release, and other windows go on to default handling.
    case WM_LBUTTONUP: case WM_RBUTTONUP: {
        int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
        TMouseButton b = m.Msg == WM_LBUTTONUP ? mbLeft : mbRight;
        if (TControl* c = FPressedControl) {
            FPressedControl = nullptr;
            if (GetCapture() == FHandle) ReleaseCapture();
            c->MouseUp(b, KeysToShift(m.WParam), x - c->Left(), y - c->Top());
            if (b == mbLeft && PtInRect(c->BoundsRect(), x, y)) c->Click();
            m.Result = 0;
            return;
        }
        MouseUp(b, KeysToShift(m.WParam), x, y);
        if (FOwnPaint && b == mbLeft) Click();
        break;
    }
    // The child is also remembered as pressed, so the following button-up reaches it and may add a
    // Click.
    case WM_LBUTTONDBLCLK: {
        int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
        if (TControl* c = ControlAtPos(x, y)) {
            if (c->Enabled()) {
                FPressedControl = c;
                SetCapture(FHandle);
                c->DblClick();
            }
            m.Result = 0;
            return;
        }
        DblClick();
        break;
    }
    // Handled only for this window's client area: the child under the pointer, or this control,
    // supplies the cursor. When CursorResource gives nullptr, default handling shows the class
    // cursor.
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(m.WParam) == FHandle && LOWORD(m.LParam) == HTCLIENT) {
            POINT p;
            GetCursorPos(&p);
            ::ScreenToClient(FHandle, &p);
            TControl* c = ControlAtPos(p.x, p.y);
            if (!c) c = this;
            if (LPCWSTR res = CursorResource(c->Cursor())) {
                ::SetCursor(LoadCursorW(nullptr, res));
                m.Result = TRUE;
                return;
            }
        }
        break;
    // Only for a request aimed at this window. (-1,-1) marks a keyboard request, and the menu then
    // opens at the client origin.
    case WM_CONTEXTMENU:
        if (PopupMenu() && reinterpret_cast<HWND>(m.WParam) == FHandle) {
            int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
            if (x == -1 && y == -1) { TPoint p = ClientToScreen({0, 0}); x = p.X; y = p.Y; }
            PopupMenu()->Popup(x, y, FHandle);
            m.Result = 0;
            return;
        }
        break;
    case WM_SETFOCUS: OnEnter(this); break;
    case WM_KILLFOCUS: OnExit(this); break;
    // The window is enabled or disabled only when its state differs from Enabled(). Returning
    // skips TControl's handling, which would only invalidate again.
    case CM_ENABLEDCHANGED:
        if (FHandle && (IsWindowEnabled(FHandle) != FALSE) != Enabled()) EnableWindow(FHandle, Enabled());
        Invalidate();
        return;
    // After the own repaint, every child is told so that those inheriting the colour copy it.
    case CM_COLORCHANGED:
        ColorChanged();
        Invalidate();
        for (TControl* c : FControls) c->Perform(CM_PARENTCOLORCHANGED);
        return;
    default: break;
    }
    TControl::WndProc(m);
}

// Reports only the children owned by root, in list order.
void TWinControl::GetChildren(TFunctionRef<void(TComponent*)> proc, TComponent* root) {
    for (TControl* c : FControls)
        if (c->Owner() == root) proc(c);
}

void TWinControl::Properties(TPropFiler& f) {
    TControl::Properties(f);
    f.Event("OnEnter", OnEnter);
    f.Event("OnExit", OnExit);
}
