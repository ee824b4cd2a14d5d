/*
 * Paints and files the properties of a panel, a bevel, an image and a progress bar. Panel and
 * bevel draw their 3D edges with Frame3D, which shrinks the rectangle it is given, so a panel's
 * outer and inner bevels nest and its text goes inside both. Each Properties method runs its base
 * class's first, then lists this class's values, each paired with its field and a setter lambda;
 * enum values are named through the TEnumInfo tables. The progress bar keeps range, step and
 * position in fields and copies them to the native common control whenever a window handle exists.
 */
#include "framework/ExtCtrls.h"
#include "framework/ComCtrls.h"
#include "framework/Forms.h"
#include <algorithm>
#include <commctrl.h>

namespace {
const char* const KBevelCutNames[] = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
// The count in each TEnumInfo has to match the number of names in the array beside it.
const TEnumInfo KBevelCutInfo = {KBevelCutNames, 4};
const char* const KAlignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const TEnumInfo KAlignmentInfo = {KAlignmentNames, 3};
const char* const KShapeNames[] = {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"};
const TEnumInfo KShapeInfo = {KShapeNames, 7};
const char* const KStyleNames[] = {"bsLowered", "bsRaised"};
const TEnumInfo KStyleInfo = {KStyleNames, 2};

// A frame of width lines: top-left in one colour, bottom-right in the other; r shrinks.
void Frame3D(TCanvas& c, TRect& r, TColor topLeft, TColor bottomRight, int width) {
    // Each pass draws one ring of one-pixel lines and insets r by one on every side; width 2 on a
    // 0,0,10,10 rect leaves r as 2,2,8,8 for the caller to draw inside.
    for (int i = 0; i < width; ++i) {
        c.Pen().SetStyle(psSolid);
        c.Pen().SetColor(topLeft);
        c.MoveTo(r.Left, r.Bottom - 1);
        c.LineTo(r.Left, r.Top);
        c.LineTo(r.Right - 1, r.Top);
        c.Pen().SetColor(bottomRight);
        c.LineTo(r.Right - 1, r.Bottom - 1);
        c.LineTo(r.Left - 1, r.Bottom - 1);
        r.Left++; r.Top++; r.Right--; r.Bottom--;
    }
}
}  // namespace

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    InitColor(clBtnFace, false);
    FWidth = 185;
    FHeight = 41;
}

// Only bvNone adds nothing, so bvSpace counts like a raised or lowered cut; BevelWidth 2 with both
// bevels set gives 4.
int TCustomPanel::BorderSize() const {
    int n = 0;
    if (FBevelOuter != bvNone) n += FBevelWidth;
    if (FBevelInner != bvNone) n += FBevelWidth;
    return n;
}

// Child controls are laid out inside the bevels: the client rect is inset by BorderSize on each
// side before the base class aligns them.
void TCustomPanel::AlignControls(TRect& r) {
    int b = BorderSize();
    r.Left += b; r.Top += b; r.Right -= b; r.Bottom -= b;
    TCustomControl::AlignControls(r);
}

void TCustomPanel::Paint(TCanvas& canvas) {
    TRect r = ClientRect();
    // Outer bevel first; Frame3D shrinks r, so the inner bevel and then the text land inside it.
    // bvLowered puts shadow top-left and highlight bottom-right, bvRaised the reverse, and bvSpace
    // fills the ring in the panel's own colour.
    if (FBevelOuter != bvNone && FBevelOuter != bvSpace)
        Frame3D(canvas, r, FBevelOuter == bvLowered ? clBtnShadow : clBtnHighlight,
                FBevelOuter == bvLowered ? clBtnHighlight : clBtnShadow, FBevelWidth);
    else if (FBevelOuter == bvSpace)
        Frame3D(canvas, r, Color(), Color(), FBevelWidth);
    // An inner bvSpace draws nothing and leaves r unchanged.
    if (FBevelInner != bvNone && FBevelInner != bvSpace)
        Frame3D(canvas, r, FBevelInner == bvLowered ? clBtnShadow : clBtnHighlight,
                FBevelInner == bvLowered ? clBtnHighlight : clBtnShadow, FBevelWidth);
    if (!FText.empty()) {
        // Clear brush so the text is drawn without a filled box behind it.
        canvas.Brush().SetStyle(bsClear);
        UINT f = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
        // taCenter maps to DT_CENTER, taRightJustify to DT_RIGHT, anything else to DT_LEFT; the
        // text is one line, centred vertically in the area the bevels leave.
        f |= FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
        canvas.DrawText(FText, r, f);
    }
}

void TCustomPanel::Properties(TPropFiler& f) {
    TCustomControl::Properties(f);
    // The lambdas cast the int they receive straight back to the enum type before calling the
    // setter.
    f.Enum("Alignment", FAlignment, KAlignmentInfo, [this](int v) { SetAlignment(static_cast<TAlignment>(v)); }, taCenter);
    f.Enum("BevelInner", FBevelInner, KBevelCutInfo, [this](int v) { SetBevelInner(static_cast<TBevelCut>(v)); }, bvNone);
    f.Enum("BevelOuter", FBevelOuter, KBevelCutInfo, [this](int v) { SetBevelOuter(static_cast<TBevelCut>(v)); }, bvRaised);
    f.Integer("BevelWidth", FBevelWidth, [this](int32_t v) { SetBevelWidth(v); }, 1);
    f.Boolean("TabStop", FTabStop, [this](bool v) { SetTabStop(v); }, false);
    f.Event("OnResize", OnResize);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    // A bevel publishes no caption, colour or font; its look comes only from Shape and Style.
    FPublishCaption = false;
    FPublishColor = false;
    FPublishFont = false;
    FWidth = 50;
    FHeight = 50;
}

void TBevel::Paint(TCanvas& c) {
    // Lowered puts shadow first and highlight second; bsRaised swaps them.
    TColor c1 = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor c2 = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    int w = FWidth, h = FHeight;
    // The lines of the line shapes as thick as the scaling in whole pixels, so they stay sharp.
    const int t = std::max(1, Screen->PixelsPerInch() / 96);
    // Fills the rectangle left..right, top..bottom with col as a solid brush.
    auto band = [&](TColor col, int left, int top, int right, int bottom) {
        c.Brush().SetColor(col);
        c.Brush().SetStyle(bsSolid);
        c.FillRect(Rect(left, top, right, bottom));
    };
    switch (FShape) {
    case bsBox: {
        TRect r = Rect(0, 0, w, h);
        Frame3D(c, r, c1, c2, 1);
        break;
    }
    case bsFrame: {
        // bsFrame: a one-pixel c1 rectangle, then a c2 rectangle one pixel down and to the right,
        // giving a double etched line.
        TRect r = Rect(0, 0, w - 1, h - 1);
        Frame3D(c, r, c1, c1, 1);
        r = Rect(1, 1, w, h);
        Frame3D(c, r, c2, c2, 1);
        break;
    }
    // Each line shape is two bands t pixels thick, c1 then c2; at 192 pixels per inch t is 2, so
    // bsTopLine fills rows 0 to 1 and 2 to 3, while at 144 the integer division still gives 1.
    case bsTopLine: band(c1, 0, 0, w, t); band(c2, 0, t, w, 2 * t); break;
    case bsBottomLine: band(c1, 0, h - 2 * t, w, h - t); band(c2, 0, h - t, w, h); break;
    case bsLeftLine: band(c1, 0, 0, t, h); band(c2, t, 0, 2 * t, h); break;
    case bsRightLine: band(c1, w - 2 * t, 0, w - t, h); band(c2, w - t, 0, w, h); break;
    // bsSpacer draws nothing at all.
    case bsSpacer: break;
    }
}

void TBevel::Properties(TPropFiler& f) {
    TGraphicControl::Properties(f);
    f.Enum("Shape", FShape, KShapeInfo, [this](int v) { SetShape(static_cast<TBevelShape>(v)); }, bsBox);
    f.Enum("Style", FStyle, KStyleInfo, [this](int v) { SetStyle(static_cast<TBevelStyle>(v)); }, bsLowered);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
    FPublishCaption = false;
    FPublishColor = false;
    FPublishFont = false;
    FWidth = 105;
    FHeight = 105;
}

void TImage::Paint(TCanvas& c) {
    // Nothing is drawn for an empty picture, and Stretch wins over Center when both are set.
    if (FPicture.Empty()) return;
    if (FStretch) {
        c.StretchDraw(Rect(0, 0, FWidth, FHeight), FPicture);
    } else if (FCenter) {
        // Offset is half the spare room with integer division: a 64-pixel picture in 105 pixels
        // starts at 20; a picture larger than the control gets a negative offset.
        c.Draw((FWidth - FPicture.Width()) / 2, (FHeight - FPicture.Height()) / 2, FPicture);
    } else {
        c.Draw(0, 0, FPicture);
    }
}

void TImage::Properties(TPropFiler& f) {
    TGraphicControl::Properties(f);
    f.Boolean("Center", FCenter, [this](bool v) { SetCenter(v); }, false);
    f.Boolean("Stretch", FStretch, [this](bool v) { SetStretch(v); }, false);
    f.Boolean("Transparent", FTransparent, [this](bool v) { SetTransparent(v); }, false);
}

// ---- progress bar ----------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
    // No caption or colour is published; the native control draws itself.
    FPublishCaption = false;
    FPublishColor = false;
    FWidth = 150;
    // Default height follows the system scroll-bar metric rather than a fixed pixel count.
    FHeight = GetSystemMetrics(SM_CYVSCROLL);
}

void TProgressBar::CreateParams(TCreateParams& p) {
    // The progress class is registered with the common-controls library once per process, before
    // the first window of that class is created.
    static bool initialised = false;
    if (!initialised) {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&icc);
        initialised = true;
    }
    TWinControl::CreateParams(p);
    // Native progress-bar class; the other creation parameters stay as the base class set them.
    p.WinClassName = "msctls_progress32";
}

void TProgressBar::CreateWnd() {
    TWinControl::CreateWnd();
    // Range, step and position were kept in fields while there was no handle; they are pushed now,
    // range first, so the position is not limited by the control's previous range.
    if (!HandleAllocated()) return;
    SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
    SendMessageW(Handle(), PBM_SETSTEP, static_cast<WPARAM>(FStep), 0);
    SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
}

void TProgressBar::SetRange(int min, int max) {
    // An inverted range collapses to min: SetRange(10, 5) gives 10..10 and clamps the position to
    // 10.
    if (max < min) max = min;
    FMin = min;
    FMax = max;
    if (FPosition < min) FPosition = min;
    if (FPosition > max) FPosition = max;
    // Without a handle only the fields change; CreateWnd sends them later.
    if (HandleAllocated()) {
        SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(FMin), FMax);
        SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(FPosition), 0);
    }
}

void TProgressBar::SetPosition(int v) {
    // Clamped to the current range, so 150 becomes 100 for a range of 0..100.
    if (v < FMin) v = FMin;
    if (v > FMax) v = FMax;
    FPosition = v;
    if (HandleAllocated()) SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(v), 0);
}

void TProgressBar::Properties(TPropFiler& f) {
    TWinControl::Properties(f);
    // SetPosition clamps against FMin..FMax as they stand when it runs, so Position has to be
    // applied after Min and Max.
    f.Integer("Min", FMin, [this](int32_t v) { SetMin(v); }, 0);
    f.Integer("Max", FMax, [this](int32_t v) { SetMax(v); }, 100);
    f.Integer("Position", FPosition, [this](int32_t v) { SetPosition(v); }, 0);
    f.Integer("Step", FStep, [this](int32_t v) { SetStep(v); }, 10);
}
