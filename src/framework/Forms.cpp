/*
 * Implements forms, the application object with its message loop, and the screen. Each form adds
 * itself to the global screen's list when constructed and leaves it when destroyed. A derived form
 * fills itself from the module resource named after its class, scales to the system's pixels per
 * inch and fires OnCreate. Showing a form positions it once and then creates its window. Close
 * goes through OnClose, with separate paths for modal and main forms. The application loop checks
 * popup-menu shortcuts and dialog keys before it dispatches a message, and after each message it
 * deletes the forms that were released.
 */
#include "framework/Forms.h"
#include "framework/ComCtrls.h"
#include "framework/ExtCtrls.h"
#include "framework/Menus.h"
#include "framework/StdCtrls.h"
#include "win32/uModule.h"
#include "win32/uSystemLibrary.h"
#include "base/CodePage.h"
#include <cstddef>
#include <algorithm>

namespace {
// The names follow the order of TFormBorderStyle, so an enum value indexes its own name; each
// TEnumInfo count must equal its array's length.
const char* const KBorderStyleNames[] = {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"};
const char* const KBorderIconNames[] = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
const TEnumInfo KBorderIconInfo = {KBorderIconNames, 4};
const char* const KFormStyleNames[] = {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
const TEnumInfo KFormStyleInfo = {KFormStyleNames, 4};
const char* const KPositionNames[] = {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                      "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"};
const TEnumInfo KPositionInfo = {KPositionNames, 8};

// Screen before Application: forms leave the screen's list when the application frees them.
TScreen GScreen;
TApplication GApplication;
}  // namespace

// Declared outside the anonymous namespace because the header exports it.
const TEnumInfo KBorderStyleInfo = {KBorderStyleNames, 6};
// The exported pointers refer to the file's own statics; their construction order is given above.
TApplication* Application = &GApplication;
TScreen* Screen = &GScreen;


// ---- TCustomForm -----------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // A form starts hidden and does not become visible by default; a resource or a call to Show
    // sets the flag.
    FOwnPaint = true;
    FVisibleDefault = false;
    InitColor(clBtnFace, false);
    // The base setter is called so the flag is stored without the form's SetVisible, which would
    // position the form, create its window and fire OnShow.
    TControl::SetVisible(false);
    // Bounds used until a resource or the caller sets others.
    FLeft = 100; FTop = 100; FWidth = 320; FHeight = 240;
    // The screen's list is what ShowModal walks to disable the other forms.
    Screen->AddForm(this);
}

void TCustomForm::DoDestroy() {
    // FCreated is set only by LoadFormResource, so a form never loaded from a resource never fires
    // OnDestroy, and a second call does nothing.
    if (!FCreated) return;
    FCreated = false;
    OnDestroy(this);
}

TCustomForm::~TCustomForm() {
    // Runs before the owned components are destroyed, so an OnDestroy handler can still reach
    // them.
    DoDestroy();
    // Owned components may still talk to the form while they go.
    DestroyComponents();
    Screen->RemoveForm(this);
    // Clears the application's pointer so it does not keep a deleted main form.
    if (Application->MainForm() == this) Application->SetMainForm(nullptr);
}

void TCustomForm::LoadFormResource() {
    const void* data = nullptr;
    size_t size = 0;
    if (!FindModuleResource(ClassName(), data, size))
        throw EResNotFound(std::string("Resource ") + ClassName() + " not found");
    // The reading order matters: the resource is read, then everything is scaled, then OnCreate
    // runs, and only after that is the form shown.
    ReadComponentResource(*this, data, size);
    ScaleToScreen();
    FCreated = true;
    OnCreate(this);
    // If the resource set Visible, the flag is reset through the base class so that
    // SetVisible(true) sees a change. That call then positions the form, creates its handle and
    // fires OnShow, which a call with an unchanged value would skip.
    if (Visible()) { TControl::SetVisible(false); SetVisible(true); }
}

void TCustomForm::Loaded() { TWinControl::Loaded(); }

void TCustomForm::ScaleToScreen() {
    const int ppi = Screen->PixelsPerInch();
    // At 96 pixels per inch the designed layout is used as it is.
    if (ppi == 96) return;
    // The client area is read before any control is scaled. At 144 pixels per inch a 320 by 240
    // client becomes 480 by 360 and a font height of -12 becomes -18.
    const TRect client = ClientRect();
    ScaleControls(ppi, 96);
    Font().SetHeight(MulDiv(Font().Height(), ppi, 96));
    SetClientSize(MulDiv(client.Width(), ppi, 96), MulDiv(client.Height(), ppi, 96));
}

DWORD TCustomForm::WindowStyle() const {
    DWORD s = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    // bsNone gets no caption, and both tool-window styles share the frames of their normal
    // counterparts.
    switch (FBorderStyle) {
    case bsNone: s |= WS_POPUP; break;
    case bsSingle: case bsToolWindow: s |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: case bsSizeToolWin: s |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: s |= WS_CAPTION | DS_MODALFRAME | WS_POPUP; break;
    }
    if (FBorderStyle != bsNone) {
        if (FBorderIcons & biSystemMenu) s |= WS_SYSMENU;
        // Dialogs and tool windows get no minimize or maximize box, even when BorderIcons asks for
        // one. A bsDialog with every icon gets caption, modal frame, popup and system menu only.
        if (FBorderStyle != bsDialog && FBorderStyle != bsToolWindow && FBorderStyle != bsSizeToolWin) {
            if (FBorderIcons & biMinimize) s |= WS_MINIMIZEBOX;
            if (FBorderIcons & biMaximize) s |= WS_MAXIMIZEBOX;
        }
    }
    return s;
}

DWORD TCustomForm::WindowExStyle() const {
    DWORD x = WS_EX_CONTROLPARENT;
    if (FBorderStyle == bsDialog) x |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
    if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) x |= WS_EX_TOOLWINDOW;
    if (FFormStyle == fsStayOnTop) x |= WS_EX_TOPMOST;
    return x;
}

void TCustomForm::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.Style = WindowStyle();
    p.ExStyle = WindowExStyle();
    // A null parent keeps every form a top-level window with no owner window.
    p.WndParent = nullptr;
}

void TCustomForm::CreateWnd() {
    TWinControl::CreateWnd();
    // After the window exists, stay-on-top also places it in the topmost band, without moving,
    // sizing or activating it.
    if (HandleAllocated() && FFormStyle == fsStayOnTop)
        SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle v) {
    if (v == FBorderStyle) return;
    // The client rect is taken before the style changes, because without a handle ClientRect is
    // derived from WindowStyle.
    TRect c = ClientRect();
    FBorderStyle = v;
    if (HandleAllocated()) {
        // WindowStyle does not carry WS_VISIBLE, so overwriting GWL_STYLE would hide a visible
        // form unless the flag is added back.
        SetWindowLongW(Handle(), GWL_STYLE, static_cast<LONG>(WindowStyle() | (Visible() ? WS_VISIBLE : 0)));
        SetWindowLongW(Handle(), GWL_EXSTYLE, static_cast<LONG>(WindowExStyle()));
        // SWP_FRAMECHANGED makes the system recompute the frame for the styles just written.
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    // The frame's thickness depends on the style, so the window is resized to keep the same client
    // area.
    SetClientSize(c.Width(), c.Height());
}

void TCustomForm::SetBorderIcons(TBorderIcons v) {
    if (v == FBorderIcons) return;
    FBorderIcons = v;
    if (HandleAllocated()) {
        SetWindowLongW(Handle(), GWL_STYLE, static_cast<LONG>(WindowStyle() | (Visible() ? WS_VISIBLE : 0)));
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

void TCustomForm::SetFormStyle(TFormStyle v) {
    if (v == FFormStyle) return;
    FFormStyle = v;
    // Only the topmost band follows a change; the other styles are only stored.
    if (HandleAllocated())
        SetWindowPos(Handle(), v == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TRect TCustomForm::ClientRect() const {
    if (HandleAllocated()) {
        RECT r;
        GetClientRect(const_cast<TCustomForm*>(this)->Handle(), &r);
        return FromRECT(r);
    }
    // Without a handle, the frame's size is the rect that AdjustWindowRectEx makes from an empty
    // one. For example, a frame of 16 by 39 leaves a client of 304 by 201 for a 320 by 240 form.
    RECT r = {0, 0, 0, 0};
    AdjustWindowRectEx(&r, WindowStyle(), FALSE, WindowExStyle());
    return Rect(0, 0, FWidth - (r.right - r.left), FHeight - (r.bottom - r.top));
}

void TCustomForm::SetClientSize(int w, int h) {
    int dx, dy;
    if (HandleAllocated()) {
        RECT wr, cr;
        GetWindowRect(Handle(), &wr);
        GetClientRect(Handle(), &cr);
        // With a handle, the frame is measured as the window size minus the client size.
        dx = (wr.right - wr.left) - cr.right;
        dy = (wr.bottom - wr.top) - cr.bottom;
    } else {
        RECT r = {0, 0, 0, 0};
        AdjustWindowRectEx(&r, WindowStyle(), FALSE, WindowExStyle());
        dx = r.right - r.left;
        dy = r.bottom - r.top;
    }
    // The top-left corner stays where it is; only width and height change.
    SetBounds(FLeft, FTop, w + dx, h + dy);
}

void TCustomForm::ApplyPosition() {
    // Runs once per form, so showing the form again does not re-center it after the user has moved
    // it.
    if (FPositioned) return;
    FPositioned = true;
    TRect area = Rect(0, 0, Screen->Width(), Screen->Height());
    switch (FPosition) {
    case poScreenCenter: case poDesktopCenter: break;
    case poMainFormCenter: case poOwnerFormCenter: {
        TCustomForm* m = FPosition == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : Application->MainForm();
        // Falls back to the screen when the reference form is missing, is this form, or has no
        // window yet.
        if (m && m != this && m->HandleAllocated()) area = m->BoundsRect();
        break;
    }
    // poDesigned and the poDefault variants keep the designed bounds.
    default: return;
    }
    // A form larger than the screen keeps its title bar and top-left corner on it.
    SetBounds(std::max(area.Left + (area.Width() - FWidth) / 2, 0), std::max(area.Top + (area.Height() - FHeight) / 2, 0),
              FWidth, FHeight);
}

void TCustomForm::SetVisible(bool v) {
    if (v == Visible()) {
        // Asking for a visible form that is already visible still shows an existing window again.
        if (v && HandleAllocated()) ShowWindow(Handle(), SW_SHOW);
        return;
    }
    TControl::SetVisible(v);
    if (v) {
        // The position is applied before the handle is needed, so the window is created at its
        // final bounds.
        ApplyPosition();
        HandleNeeded();
        ShowWindow(Handle(), SW_SHOW);
        OnShow(this);
    } else if (HandleAllocated()) {
        ShowWindow(Handle(), SW_HIDE);
        OnHide(this);
    }
}

void TCustomForm::BringToFront() {
    if (HandleAllocated()) SetForegroundWindow(Handle());
}

void TCustomForm::Close() {
    // A modal form only sets mrCancel; the loop in ShowModal then ends and hides the form, and
    // OnClose is not called.
    if (FInModal) {
        FModalResult = mrCancel;
        return;
    }
    TCloseAction action = caHide;
    OnClose(this, action);
    if (action == caNone) return;
    // Closing the main form terminates the application whatever the action is, unless the action
    // is caNone.
    if (Application->MainForm() == this) {
        Application->Terminate();
        SetVisible(false);
        return;
    }
    // caMinimize leads to none of these branches.
    if (action == caHide) SetVisible(false);
    else if (action == caFree) Release();
}

void TCustomForm::Release() { Application->ReleaseForm(this); }

int TCustomForm::ShowModal() {
    std::vector<HWND> disabled;
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        // Only forms that were enabled are recorded, so a form that was already disabled stays
        // disabled afterwards.
        if (f != this && f->HandleAllocated() && IsWindowEnabled(f->Handle())) {
            EnableWindow(f->Handle(), FALSE);
            disabled.push_back(f->Handle());
        }
    }
    FModalResult = mrNone;
    FInModal = true;
    Show();
    try {
        while (FModalResult == mrNone && !Application->Terminated()) Application->HandleMessage();
    } catch (...) {
        FInModal = false;
        // Forms destroyed during the modal loop no longer have a window, hence IsWindow.
        for (HWND h : disabled) if (IsWindow(h)) EnableWindow(h, TRUE);
        throw;
    }
    FInModal = false;
    for (HWND h : disabled) if (IsWindow(h)) EnableWindow(h, TRUE);
    SetVisible(false);
    return FModalResult;
}

TButton* TCustomForm::FindButton(bool (TButton::*role)() const) const {
    TButton* found = nullptr;
    std::function<void(const TWinControl*)> walk = [&](const TWinControl* w) {
        // A depth-first search in control order that stops at the first match. A button that
        // matches and can take the focus wins, and its own children are not searched.
        for (int i = 0; i < w->ControlCount() && !found; ++i) {
            TControl* c = w->Controls(i);
            if (auto* b = dynamic_cast<TButton*>(c); b && (b->*role)() && b->CanFocus()) found = b;
            else if (auto* cw = dynamic_cast<TWinControl*>(c)) walk(cw);
        }
    };
    walk(this);
    return found;
}

TButton* TCustomForm::DefaultButton() const { return FindButton(&TButton::Default); }
TButton* TCustomForm::CancelButton() const { return FindButton(&TButton::Cancel); }

void TCustomForm::WndProc(TMessage& m) {
    switch (m.Msg) {
    case WM_CLOSE:
        // WM_CLOSE goes through Close, so OnClose and the modal rules apply instead of the default
        // window destruction.
        Close();
        m.Result = 0;
        return;
    case DM_GETDEFID:
        if (TButton* b = DefaultButton()) {
            // Answers the dialog manager's query so that Enter in IsDialogMessage reaches the
            // default button. The low word is its control id and the high word is DC_HASDEFID, and
            // 0 means there is no default.
            m.Result = MAKELONG(b->ControlId(), DC_HASDEFID);
            return;
        }
        m.Result = 0;
        return;
    case WM_COMMAND:
        // A zero lParam and a zero notification code identify a command that came from no control.
        if (m.LParam == 0 && HIWORD(m.WParam) == 0 && LOWORD(m.WParam) == IDCANCEL) {
            // Escape, from the dialog keyboard handling.
            if (TButton* b = CancelButton()) b->Click();
            m.Result = 0;
            return;
        }
        break;
    default: break;
    }
    TWinControl::WndProc(m);
}

void TCustomForm::GetChildren(TFunctionRef<void(TComponent*)> proc, TComponent* root) {
    if (root == this)
        for (int i = 0; i < ComponentCount(); ++i) {
            TComponent* c = Components(i);
            // For the root form, owned components that are not controls and have no parent
            // component (a popup menu, for example) are listed as well, in addition to the
            // controls.
            if (!dynamic_cast<TControl*>(c) && !c->GetParentComponent()) proc(c);
        }
    TWinControl::GetChildren(proc, root);
}

void TCustomForm::Properties(TPropFiler& f) {
    TWinControl::Properties(f);
    // The client size is passed with std::nullopt where the other properties give a default.
    f.Integer("ClientWidth", ClientWidth(), [this](int32_t v) { SetClientWidth(v); }, std::nullopt);
    f.Integer("ClientHeight", ClientHeight(), [this](int32_t v) { SetClientHeight(v); }, std::nullopt);
    f.Enum("BorderStyle", FBorderStyle, KBorderStyleInfo, [this](int v) { SetBorderStyle(static_cast<TFormBorderStyle>(v)); }, bsSizeable);
    f.Set("BorderIcons", FBorderIcons, KBorderIconInfo, [this](uint32_t v) { SetBorderIcons(v); }, biSystemMenu | biMinimize | biMaximize);
    f.Enum("FormStyle", FFormStyle, KFormStyleInfo, [this](int v) { SetFormStyle(static_cast<TFormStyle>(v)); }, fsNormal);
    f.Enum("Position", FPosition, KPositionInfo, [this](int v) { SetPosition(static_cast<TPosition>(v)); }, poDesigned);
    f.Event("OnCreate", OnCreate);
    f.Event("OnDestroy", OnDestroy);
    f.Event("OnResize", OnResize);
    f.Event("OnShow", OnShow);
    f.Event("OnHide", OnHide);
}

// ---- TApplication ----------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {
    FExeName = ModuleFileName();
    FTitle = TitleFromExeName(FExeName);
}

TApplication::~TApplication() {
    // Released forms are deleted before the owned ones are destroyed.
    FreeReleased();
    DestroyComponents();
}

void TApplication::Run() {
    if (ShowMainForm && FMainForm) FMainForm->Show();
    while (!FTerminated) HandleMessage();
}

bool TApplication::IsShortCut(MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    // The shortcut is the low byte of the virtual key plus one bit for each modifier held down (a
    // negative GetKeyState). For example, Ctrl+S gives 0x53 | 0x4000 = 0x4053.
    int32_t sc = static_cast<int32_t>(msg.wParam & 0xFF);
    if (GetKeyState(VK_SHIFT) < 0) sc |= 0x2000;
    if (GetKeyState(VK_CONTROL) < 0) sc |= 0x4000;
    if (GetKeyState(VK_MENU) < 0) sc |= 0x8000;
    // Starts at the control that owns the message's window and climbs its parents; the first popup
    // menu that accepts the shortcut consumes the key.
    for (TControl* c = TWinControl::FromHandle(msg.hwnd); c; c = c->Parent())
        if (c->PopupMenu() && c->PopupMenu()->IsShortCut(sc)) return true;
    return false;
}

bool TApplication::ProcessMessage(MSG& msg) {
    // Returns false only when the queue is empty.
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    if (IsShortCut(msg)) return true;
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    // Dialog keyboard handling (Tab, Enter, Escape) applies only to windows whose top-level
    // ancestor is a form.
    if (root && dynamic_cast<TCustomForm*>(TWinControl::FromHandle(root)) && IsDialogMessageW(root, &msg)) return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

void TApplication::ProcessMessages() {
    MSG msg;
    // Drains the queue without waiting and without freeing released forms.
    while (ProcessMessage(msg)) {
    }
}

void TApplication::HandleMessage() {
    MSG msg;
    if (!ProcessMessage(msg)) WaitMessage();
    // Released forms are deleted only after the message handler has returned, so a form can
    // release itself from its own event.
    FreeReleased();
}

void TApplication::Terminate() {
    if (FTerminated) return;
    FTerminated = true;
    // The WM_QUIT posted here sets the flag again later, which has no effect.
    PostQuitMessage(0);
}

void TApplication::ReleaseForm(TCustomForm* f) {
    // Releasing a form twice queues it only once.
    if (std::find(FReleased.begin(), FReleased.end(), f) != FReleased.end()) return;
    if (f->HandleAllocated()) ShowWindow(f->Handle(), SW_HIDE);
    // From now on the application frees it; its owner must not free it a second time.
    if (f->Owner()) f->Owner()->RemoveComponent(f);
    FReleased.push_back(f);
    // The posted WM_NULL wakes WaitMessage, so HandleMessage returns and frees the form.
    PostMessageW(nullptr, WM_NULL, 0, 0);
}

void TApplication::FreeReleased() {
    while (!FReleased.empty()) {
        TCustomForm* f = FReleased.back();
        // Each form leaves the list before it is deleted, and the loop reads the list again, so
        // forms released while another one is destroyed are freed in the same pass.
        FReleased.pop_back();
        delete f;
    }
}

int TScreen::PixelsPerInch() {
    // Cached after the first nonzero answer. The order tried is the system call if user32 exports
    // it, then the screen's LOGPIXELSY, then 96.
    if (FPixelsPerInch) return FPixelsPerInch;
    // The newer call (Windows 10) answers for the process's awareness; older systems have one scaling.
    using TGetDpiForSystem = UINT(WINAPI*)();
    if (auto get = ProcAddress<TGetDpiForSystem>(GetModuleHandleW(L"user32.dll"), "GetDpiForSystem"))
        FPixelsPerInch = static_cast<int>(get());
    if (FPixelsPerInch <= 0) {
        TScreenDC dc;
        FPixelsPerInch = GetDeviceCaps(dc.Get(), LOGPIXELSY);
    }
    if (FPixelsPerInch <= 0) FPixelsPerInch = 96;
    return FPixelsPerInch;
}

void TScreen::UseMessageFace(TFont& font) {
    // The size of the structure that every system knows (later ones added a field after the font).
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, lfMessageFont) + sizeof(LOGFONTW);
    // If the call fails, the font keeps its current face and character set.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return;
    font.SetName(Utf8Text(metrics.lfMessageFont.lfFaceName));
    font.SetCharset(metrics.lfMessageFont.lfCharSet);
}

void TScreen::RemoveForm(TCustomForm* f) {
    // Removes every entry for the form; an absent form changes nothing.
    FForms.erase(std::remove(FForms.begin(), FForms.end(), f), FForms.end());
}

void RegisterFrameworkClasses() {
    RegisterComponent<TForm>();
    RegisterComponent<TPanel>();
    RegisterComponent<TBevel>();
    RegisterComponent<TLabel>();
    RegisterComponent<TImage>();
    RegisterComponent<TMemo>();
    RegisterComponent<TEdit>();
    RegisterComponent<TButton>();
    RegisterComponent<TCheckBox>();
    RegisterComponent<TRadioButton>();
    RegisterComponent<TProgressBar>();
    RegisterComponent<TPopupMenu>();
    RegisterComponent<TMenuItem>();
}
