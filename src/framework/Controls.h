// Controls: the non-windowed TControl (painted by its parent) and the windowed TWinControl
// (one platform window), parent/child, bounds and alignment, colour and font inheritance,
// enabling, visibility, cursors, mouse enter/leave, and messages dispatched to the object.
#pragma once
#include <windows.h>
#include "framework/Component.h"
#include "framework/Graphics.h"
#include "framework/Messages.h"
#include <string>
#include <vector>

class TWinControl;
class TPopupMenu;
class TCustomForm;

// KAlignNames in Controls.cpp is indexed by these values, so the order of the enumerators must
// match it.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Streamed by name through KCursorMap in Controls.cpp; values that CursorResource does not map
// show the window's default cursor.
enum TCursor : int32_t {
    crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4, crSizeNESW = -6, crSizeNS = -7,
    crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10, crHourGlass = -11, crNo = -18, crAppStart = -19,
    crHelp = -20, crHandPoint = -21, crSizeAll = -22,
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };
// Bit flags combined into a TShiftState; KeysToShift in Controls.cpp sets every flag except
// ssDouble.
enum : uint32_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
using TShiftState = uint32_t;
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;

// Holds position, size, alignment and appearance, and turns each change into a CM_ message that
// the virtual WndProc handles. A control without its own window is painted and hit-tested by its
// parent.
class TControl : public TComponent {
public:
    KESTRIN_CLASS(TControl)
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // These setters go through the virtual SetBounds, so a windowed control's override also moves
    // its window.
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    // Always starts at (0,0); subclasses may override it to report a smaller area, which Realign
    // then aligns children within.
    virtual TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    virtual void SetClientSize(int w, int h) { SetBounds(FLeft, FTop, w, h); }
    TPoint ClientToScreen(TPoint p) const;
    TPoint ScreenToClient(TPoint p) const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign a);
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool v);
    TColor Color() const { return FColor; }
    void SetColor(TColor c);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool v);
    TFont& Font() { return FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool v);
    const std::string& Caption() const { return FText; }
    void SetCaption(const std::string& s) { SetText(s); }
    const std::string& Text() const { return FText; }
    virtual void SetText(const std::string& s);
    TCursor Cursor() const { return FCursor; }
    // Only stores the value; it takes effect at the next WM_SETCURSOR the parent window handles.
    void SetCursor(TCursor c) { FCursor = c; }
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* m);
    bool MouseInControl() const { return FMouseInControl; }
    TCustomForm* ParentForm() const;

    // Repaints: a windowed control its window, any other the area it covers on its parent.
    virtual void Invalidate();
    virtual void Update();
    void Repaint() { Invalidate(); Update(); }
    void BringToFront();

    // Runs the control's own message handling, without the platform's queue.
    LRESULT Perform(UINT msg, WPARAM w = 0, LPARAM l = 0);
    // TWinControl overrides this and passes on anything it does not handle, so CM_ messages reach
    // this base version last.
    virtual void WndProc(TMessage& m);
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void Properties(TPropFiler& f) override;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

protected:
    friend class TWinControl;
    // Called with a canvas whose origin is the control's top-left and whose font and brush are
    // already set.
    virtual void Paint(TCanvas& canvas) {}
    // A non-windowed control has no window to pass messages to, so unhandled ones give 0.
    virtual void DefaultHandler(TMessage& m) { m.Result = 0; }
    virtual void FontChanged();
    virtual void ColorChanged() {}
    // The default repaints so a changed caption shows.
    virtual void TextChanged() { Invalidate(); }
    void Notification(TComponent* c, TOperation op) override;
    // Sets the colour and its streaming default (and the ParentColor default) at construction.
    void InitColor(TColor c, bool parentColor) { FColor = FColorDefault = c; FParentColor = FParentColorDefault = parentColor; }
    void CopyParentColor();
    void CopyParentFont();
    // Streaming defaults differ between control classes.
    TColor FColorDefault = clBtnFace;
    bool FParentColorDefault = false;
    // Choose which of Caption, Color, ParentColor, Font and ParentFont Properties writes.
    bool FPublishCaption = true;
    bool FPublishColor = true;
    bool FPublishFont = true;
    bool FVisibleDefault = true;
    // The WM_SIZE and WM_MOVE handler writes these directly from the window rectangle, without
    // going through SetBounds.
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    // Set and cleared by CM_MOUSEENTER and CM_MOUSELEAVE.
    bool FMouseInControl = false;
    std::string FText;

private:
    // Only InsertControl and RemoveControl change this.
    TWinControl* FParent = nullptr;
    TAlign FAlign = alNone;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    TFont FFont;
    bool FParentFont = true;
    // Tells FontChanged that a font change came from the parent and must keep ParentFont set.
    bool FSettingFont = false;
    TCursor FCursor = crDefault;
    TPopupMenu* FPopupMenu = nullptr;
};

// Non-windowed control: painted on its parent's canvas.
class TGraphicControl : public TControl {
public:
    KESTRIN_CLASS(TGraphicControl)
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};

// CreateParams fills this and CreateWnd creates the window from it.
struct TCreateParams {
    std::string Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    std::string WinClassName;   // a platform class to subclass, or empty for the framework's own
    UINT ClassStyle = CS_DBLCLKS;
};

// Each TWinControl owns at most one platform window, created on demand, and an ordered list of
// children it aligns, paints and routes messages to.
class TWinControl : public TControl {
public:
    KESTRIN_CLASS(TWinControl)
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    // Creates the window on demand, together with any parent window it needs, and throws if
    // creation fails.
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded() { Handle(); }
    void DestroyHandle();
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    // at() throws std::out_of_range for an index outside 0 to ControlCount() - 1.
    TControl* Controls(int i) const { return FControls.at(static_cast<size_t>(i)); }
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool v);
    bool Focused() const;
    virtual void SetFocus();
    bool CanFocus() const;
    int ControlId() const { return FControlId; }
    TCanvas& ControlCanvas();  // a canvas for measuring text with this control's font
    // Bounds of the children, and their fonts where not the parent's, multiplied by m / d.
    void ScaleControls(int m, int d);

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool v) override;
    void SetEnabled(bool v) override;
    void SetText(const std::string& s) override;
    void Invalidate() override;
    void Update() override;
    void Realign();
    void WndProc(TMessage& m) override;
    void GetChildren(TFunctionRef<void(TComponent*)> proc, TComponent* root) override;
    void Properties(TPropFiler& f) override;

    static TWinControl* FromHandle(HWND h);

    TNotifyEvent OnResize;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    virtual void CreateParams(TCreateParams& p);
    virtual void CreateWnd();
    // Does nothing when a window exists. Hidden windowed children are left without windows until
    // they are shown or their handle is requested.
    virtual void CreateHandle();
    void DefaultHandler(TMessage& m) override;
    // Given the client rectangle; it shrinks r as aligned children take strips from it.
    virtual void AlignControls(TRect& r);
    virtual void PaintWindow(HDC dc);
    virtual void Resize() { OnResize(this); }
    void PaintControls(HDC dc);
    void FontChanged() override;
    TBrush FBackBrush;            // the background brush handed out for colour requests
    bool FTabStop = false;
    bool FOwnPaint = false;       // the framework's own window class paints itself
    // The platform class's procedure saved when a platform window is subclassed; it stays null for
    // the framework's own class, and DefaultHandler then uses DefWindowProcW.
    WNDPROC FDefWndProc = nullptr;

private:
    friend class TControl;
    friend LRESULT CALLBACK KestrinWndProc(HWND, UINT, WPARAM, LPARAM);
    TControl* ControlAtPos(int x, int y);
    void UpdateMouseControl(int x, int y);
    void PlaceInSiblingOrder();
    HWND FHandle = nullptr;
    // List order is paint order and sibling z-order: later entries appear on top.
    std::vector<TControl*> FControls;
    int FControlId = 0;
    TCanvas* FControlCanvas = nullptr;
    TControl* FMouseControl = nullptr;   // the non-windowed child under the pointer
    // The non-windowed child that got the last button-down; the next button-up goes to it even
    // outside its bounds.
    TControl* FPressedControl = nullptr;
    // Set while aligning or scaling so that nested Realign calls return at once.
    bool FAligning = false;
    // True while a TrackMouseEvent leave request is pending, so each mouse entry requests only
    // one.
    bool FTrackingLeave = false;
};

// Windowed control that paints itself on a canvas (panels, owner-drawn controls).
class TCustomControl : public TWinControl {
public:
    // FOwnPaint makes WndProc erase and paint the window itself, including the non-windowed
    // children, and click on left release.
    KESTRIN_CLASS(TCustomControl)
    explicit TCustomControl(TComponent* owner) : TWinControl(owner) { FOwnPaint = true; }
};

// The framework's window class for its own windows.
extern const wchar_t* const KWindowClassName;
