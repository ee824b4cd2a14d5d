/*
 * Wraps GDI drawing. Fonts, pens and brushes create their handles only when first asked and drop
 * them when a property that affects the handle changes. A canvas selects those objects into its
 * device context before each drawing call, and when the context is replaced it restores the
 * objects that were there before. A bitmap is a DIB section whose memory context is created on
 * demand; its canvas obtains that context through TBitmapCanvas. Bitmaps load and save BMP streams
 * and convert to and from pixel buffers. An icon keeps the bytes of its file and makes a handle
 * from the first image when asked.
 */
#include "framework/Graphics.h"
#include "base/CodePage.h"
#include "base/Endian.h"
#include "container/uBitmapFile.h"
#include "container/uIconFile.h"
#include <algorithm>
#include <cstring>
#include <memory>

// ---- font, pen, brush ------------------------------------------------------------------------

namespace {
// The names follow the font style bits, and the count of 4 must equal the array's length.
const char* const KFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const TEnumInfo KFontStyleInfo = {KFontStyleNames, 4};
const TIntIdent KCharsets[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"}, {DEFAULT_CHARSET, "DEFAULT_CHARSET"}, {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"}, {OEM_CHARSET, "OEM_CHARSET"},
};
// Five charsets have names; the count must match the table above.
const TIntIdentMap KCharsetMap = {KCharsets, 5};
const char* const KPitchNames[] = {"fpDefault", "fpVariable", "fpFixed"};
const TEnumInfo KPitchInfo = {KPitchNames, 3};

// Asks the screen context on every call, unlike the screen object, which caches its value.
int ScreenLogPixels() {
    TScreenDC dc;
    return GetDeviceCaps(dc.Get(), LOGPIXELSY);
}
}  // namespace

// A negative height in LOGFONT is the character height in pixels, not counting internal leading.
TFont::TFont() : FName("Tahoma"), FHeight(-11), FCharset(DEFAULT_CHARSET), FColor(clWindowText) {}

// Dropping the handle makes the next Handle() build a font with the new values.
void TFont::Update() { FHandle.Reset(); Changed(); }
void TFont::SetName(const std::string& v) { if (v != FName) { FName = v; Update(); } }
void TFont::SetHeight(int v) { if (v != FHeight) { FHeight = v; Update(); } }
// At 96 pixels per inch a height of -11 gives -MulDiv(-11, 72, 96) = 8 points, and SetSize(9)
// gives a height of -12.
int TFont::Size() const { return -MulDiv(FHeight, 72, ScreenLogPixels()); }
void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenLogPixels(), 72)); }
void TFont::SetCharset(int v) { if (v != FCharset) { FCharset = v; Update(); } }
// The color is not part of the HFONT, so the handle is kept and only Changed runs.
void TFont::SetColor(TColor v) { if (v != FColor) { FColor = v; Changed(); } }
void TFont::SetStyle(TFontStyles v) { if (v != FStyle) { FStyle = v; Update(); } }
void TFont::SetPitch(int v) { if (v != FPitch) { FPitch = v; Update(); } }

bool TFont::SameAs(const TFont& o) const {
    return FName == o.FName && FHeight == o.FHeight && FCharset == o.FCharset && FColor == o.FColor &&
           FStyle == o.FStyle && FPitch == o.FPitch;
}

void TFont::Assign(const TFont& o) {
    // An equal font skips Update, so no Changed notification is sent.
    if (&o == this || SameAs(o)) return;
    FName = o.FName; FHeight = o.FHeight; FCharset = o.FCharset; FColor = o.FColor; FStyle = o.FStyle; FPitch = o.FPitch;
    Update();
}

HFONT TFont::Handle() {
    if (!FHandle) {
        LOGFONTW lf = {};
        lf.lfHeight = FHeight;
        lf.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = (FStyle & fsItalic) ? 1 : 0;
        lf.lfUnderline = (FStyle & fsUnderline) ? 1 : 0;
        lf.lfStrikeOut = (FStyle & fsStrikeOut) ? 1 : 0;
        lf.lfCharSet = static_cast<BYTE>(FCharset);
        lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
        // lstrcpynW cuts the face name to LF_FACESIZE characters, including the terminator.
        lstrcpynW(lf.lfFaceName, WideText(FName).c_str(), LF_FACESIZE);
        FHandle.Reset(CreateFontIndirectW(&lf));
        // If the described font cannot be created, a Tahoma font of the same height and normal
        // weight is used.
        if (!FHandle) FHandle.Reset(CreateFontW(FHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    }
    return static_cast<HFONT>(FHandle.Get());
}

void TFont::Properties(TPropFiler& f) {
    // A stored font is written whole.
    f.IntegerIdent("Charset", FCharset, KCharsetMap, [this](int32_t v) { SetCharset(v); }, std::nullopt);
    f.Color("Color", FColor, [this](TColor v) { SetColor(v); }, std::nullopt);
    f.Integer("Height", FHeight, [this](int32_t v) { SetHeight(v); }, std::nullopt);
    f.String("Name", FName, [this](const std::string& v) { SetName(v); }, true);
    f.Enum("Pitch", FPitch, KPitchInfo, [this](int v) { SetPitch(v); }, fpDefault);
    f.Set("Style", FStyle, KFontStyleInfo, [this](uint32_t v) { SetStyle(v); }, std::nullopt);
}

HPEN TPen::Handle() {
    if (!FHandle) {
        static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL};
        // FStyle indexes the table, so the pen style enum must follow its order of six entries.
        FHandle.Reset(CreatePen(styles[FStyle], FWidth, ColorToRGB(FColor)));
    }
    return static_cast<HPEN>(FHandle.Get());
}

HBRUSH TBrush::Handle() {
    if (!FHandle) {
        // bsClear makes a hollow brush; fills with it paint nothing.
        if (FStyle == bsClear) {
            LOGBRUSH lb = {BS_HOLLOW, 0, 0};
            FHandle.Reset(CreateBrushIndirect(&lb));
        } else {
            FHandle.Reset(CreateSolidBrush(ColorToRGB(FColor)));
        }
    }
    return static_cast<HBRUSH>(FHandle.Get());
}

// ---- canvas ----------------------------------------------------------------------------------

TCanvas::TCanvas() = default;

// Detaching restores the original objects in a context that the canvas does not own.
TCanvas::~TCanvas() { SetHandle(nullptr); }

HDC TCanvas::Handle() {
    // CreateHandle is virtual; a canvas that cannot supply a context throws on any drawing call.
    if (!FHandle) CreateHandle();
    if (!FHandle) throw EInvalidGraphic("Canvas does not allow drawing");
    return FHandle;
}

void TCanvas::SetHandle(HDC dc) {
    if (dc == FHandle) return;
    // The objects selected before the first RequiredState go back, so the canvas's own pens,
    // brushes and fonts are not left selected in a context it gives up.
    if (FHandle) {
        if (FOldPen) SelectObject(FHandle, FOldPen);
        if (FOldBrush) SelectObject(FHandle, FOldBrush);
        if (FOldFont) SelectObject(FHandle, FOldFont);
        FOldPen = FOldBrush = FOldFont = nullptr;
    }
    FHandle = dc;
}

void TCanvas::RequiredState(bool pen, bool brush, bool font) {
    HDC dc = Handle();
    if (pen) {
        HGDIOBJ old = SelectObject(dc, FPen.Handle());
        // Only the first original object of each kind is kept; later selections would only return
        // the canvas's own earlier handle.
        if (!FOldPen) FOldPen = old;
    }
    if (brush) {
        HGDIOBJ old = SelectObject(dc, FBrush.Handle());
        if (!FOldBrush) FOldBrush = old;
    }
    if (font) {
        HGDIOBJ old = SelectObject(dc, FFont.Handle());
        if (!FOldFont) FOldFont = old;
        SetTextColor(dc, ColorToRGB(FFont.Color()));
        // Text takes its background from the brush, so a clear brush draws text transparently.
        if (FBrush.Style() == bsClear) {
            SetBkMode(dc, TRANSPARENT);
        } else {
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, ColorToRGB(FBrush.Color()));
        }
    }
}

// Moving the pen needs no selected object.
void TCanvas::MoveTo(int x, int y) { MoveToEx(Handle(), x, y, nullptr); }
// RequiredState has already made sure FHandle exists, so the raw field is used.
void TCanvas::LineTo(int x, int y) { RequiredState(true, false, false); ::LineTo(FHandle, x, y); }

void TCanvas::Rectangle(int l, int t, int r, int b) {
    RequiredState(true, true, false);
    ::Rectangle(FHandle, l, t, r, b);
}

void TCanvas::FillRect(const TRect& r) {
    RequiredState(false, true, false);
    RECT rc = ToRECT(r);
    ::FillRect(FHandle, &rc, FBrush.Handle());
}

void TCanvas::FrameRect(const TRect& r) {
    RequiredState(false, true, false);
    RECT rc = ToRECT(r);
    ::FrameRect(FHandle, &rc, FBrush.Handle());
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    // The brush is requested too, because the font branch reads its style and color for the text
    // background.
    RequiredState(false, true, true);
    const std::wstring wide = WideText(text);
    ::TextOutW(FHandle, x, y, wide.data(), static_cast<int>(wide.size()));
}

SIZE TCanvas::TextExtent(const std::string& text) {
    RequiredState(false, false, true);
    SIZE s = {0, 0};
    const std::wstring wide = WideText(text);
    GetTextExtentPoint32W(FHandle, wide.data(), static_cast<int>(wide.size()), &s);
    return s;
}

int TCanvas::DrawText(const std::string& text, TRect& r, UINT format) {
    RequiredState(false, true, true);
    RECT rc = ToRECT(r);
    std::wstring wide = WideText(text);
    // The rect is written back, so flags such as DT_CALCRECT return the measured rect; the result
    // is the text height.
    int h = ::DrawTextW(FHandle, wide.data(), static_cast<int>(wide.size()), &rc, format);
    r = FromRECT(rc);
    return h;
}

void TCanvas::DrawFocusRect(const TRect& r) {
    RequiredState(false, true, false);
    RECT rc = ToRECT(r);
    ::DrawFocusRect(FHandle, &rc);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src) {
    RequiredState(false, true, true);
    HDC sdc = source.Handle();
    // StretchBlt scales when the source and destination rects differ, using the canvas's copy
    // mode.
    StretchBlt(FHandle, dest.Left, dest.Top, dest.Width(), dest.Height(), sdc, src.Left, src.Top, src.Width(),
               src.Height(), FCopyMode);
}

void TCanvas::Draw(int x, int y, TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    RequiredState(false, false, false);
    // The source is the bitmap's own canvas, which creates its memory context if needed.
    BitBlt(Handle(), x, y, bitmap.Width(), bitmap.Height(), bitmap.Canvas().Handle(), 0, 0, FCopyMode);
}

void TCanvas::StretchDraw(const TRect& dest, TBitmap& bitmap) {
    if (bitmap.Empty() || dest.Width() <= 0 || dest.Height() <= 0) return;
    // An exact size needs no resampling.
    if (dest.Width() == bitmap.Width() && dest.Height() == bitmap.Height()) {
        Draw(dest.Left, dest.Top, bitmap);
        return;
    }
    // Our own filter: the system's smooth stretch mode is missing or coarse on some systems.
    TBitmap scaled;
    // The resampled copy is always a 24-bit bitmap, whatever format the source has.
    scaled.LoadPixels(ScalePixels(bitmap.Pixels(), dest.Width(), dest.Height()));
    Draw(dest.Left, dest.Top, scaled);
}

// The COLORREF is converted directly to TColor.
TColor TCanvas::Pixel(int x, int y) { return static_cast<TColor>(GetPixel(Handle(), x, y)); }
void TCanvas::SetPixel(int x, int y, TColor c) { ::SetPixel(Handle(), x, y, ColorToRGB(c)); }

void TCanvas::ClipRect(const TRect& r) {
    HDC dc = Handle();
    HRGN rgn = CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
    // Region coordinates are device coordinates: follow the window origin of the context.
    POINT org;
    GetViewportOrgEx(dc, &org);
    OffsetRgn(rgn, org.x, org.y);
    // RGN_AND intersects with the current clip rather than replacing it, and the selected clip is
    // a copy, so the region can be deleted.
    ExtSelectClipRgn(dc, rgn, RGN_AND);
    DeleteObject(rgn);
}

// Clears the whole clip region, including any intersections made earlier.
void TCanvas::RemoveClip() { SelectClipRgn(Handle(), nullptr); }

// ---- bitmap ----------------------------------------------------------------------------------

class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& owner) : FOwner(owner) {}
protected:
    // The owner's memory context is created on demand, with a 1 by 1 surface for an empty bitmap.
    void CreateHandle() override { SetHandle(FOwner.MemoryDC()); }
private:
    TBitmap& FOwner;
};

namespace {

// pf15bit and pf16bit both use 16-bit storage and pfDevice is stored as 32-bit. Any other value
// throws, so callers also use this to validate a format.
int BitCountOf(TPixelFormat f) {
    switch (f) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: case pf16bit: return 16;
    case pf24bit: return 24;
    case pfDevice: case pf32bit: return 32;
    default: throw EInvalidGraphic("Invalid pixel format");
    }
}

// DIB rows are padded to four bytes. A width of 10 at 24 bits gives (240 + 31) / 32 * 4 = 32
// bytes, and a width of 33 at 1 bit gives 8.
uint32_t Stride(int width, int bits) { return ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4; }

struct TBitmapInfo {
    BITMAPINFOHEADER Header;
    // Room for a full 256-entry palette. For pf16bit the same space holds the three color masks.
    RGBQUAD Colors[256];
};

void DefaultPalette(TPixelFormat f, RGBQUAD* pal, int& count) {
    count = 0;
    if (f == pf1bit) {
        pal[0] = {0, 0, 0, 0};
        pal[1] = {255, 255, 255, 0};
        count = 2;
    } else if (f == pf4bit) {
        static const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                         0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF,
                                         0x00FFFF, 0xFFFFFF};
        for (int i = 0; i < 16; ++i)
            pal[i] = {static_cast<BYTE>(vga[i] >> 16), static_cast<BYTE>(vga[i] >> 8), static_cast<BYTE>(vga[i]), 0};
        count = 16;
    } else if (f == pf8bit) {
        // 216 entries take six levels per channel in steps of 51, with blue varying fastest. For
        // example, i = 7 gives blue 51, green 51, red 0.
        for (int i = 0; i < 216; ++i)
            pal[i] = {static_cast<BYTE>((i % 6) * 51), static_cast<BYTE>((i / 6 % 6) * 51), static_cast<BYTE>((i / 36) * 51), 0};
        for (int i = 216; i < 256; ++i) {
            // The last 40 entries are grays from 0 (i = 216) to 255 (i = 255).
            BYTE g = static_cast<BYTE>((i - 216) * 255 / 39);
            pal[i] = {g, g, g, 0};
        }
        count = 256;
    }
}

}  // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
    FFormat = format;
    SetSize(width, height);
}

TBitmap::~TBitmap() {
    FreeImage();
    delete FCanvas;
}

void TBitmap::FreeImage() {
    // The canvas is detached first, so it restores its objects while the context still exists.
    if (FCanvas) FCanvas->SetHandle(nullptr);
    if (FDC) {
        // The bitmap selected at creation goes back before the context is deleted.
        SelectObject(FDC, FOldBitmap);
        DeleteDC(FDC);
        FDC = nullptr;
    }
    if (FBitmap) DeleteObject(FBitmap);
    FBitmap = nullptr;
    // FBits points into the DIB section, so it becomes invalid with it.
    FBits = nullptr;
}

HDC TBitmap::MemoryDC() {
    if (!FBitmap) Create(1, 1, FFormat, nullptr, 0);  // drawing on an empty bitmap needs a surface
    if (!FDC) {
        FDC = CreateCompatibleDC(nullptr);
        if (!FDC) throw EOutOfResources("Out of system resources");
        // The context keeps the DIB selected until FreeImage, which restores the saved object.
        FOldBitmap = SelectObject(FDC, FBitmap);
    }
    return FDC;
}

TCanvas& TBitmap::Canvas() {
    // The canvas lives until the bitmap is destroyed; new images reach it through MemoryDC.
    if (!FCanvas) FCanvas = new TBitmapCanvas(*this);
    return *FCanvas;
}

void TBitmap::Create(int w, int h, TPixelFormat f, const RGBQUAD* palette, int paletteCount) {
    // The size is checked before anything is freed, so a rejected size leaves the current image
    // intact.
    if (w < 0 || h < 0 || w > 32768 || h > 32768) throw EInvalidGraphic("Invalid bitmap size");
    int bits = BitCountOf(f);
    FreeImage();
    FWidth = w;
    FHeight = h;
    FFormat = f;
    // A zero area keeps the size and format but no DIB; Empty bitmaps are drawn as nothing.
    if (w == 0 || h == 0) return;
    auto info = std::make_unique<TBitmapInfo>();
    std::memset(info.get(), 0, sizeof(TBitmapInfo));
    BITMAPINFOHEADER& bh = info->Header;
    bh.biSize = sizeof(BITMAPINFOHEADER);
    bh.biWidth = w;
    // A positive height makes the DIB bottom-up, with the first row of FBits at the bottom of the
    // image.
    bh.biHeight = h;
    bh.biPlanes = 1;
    bh.biBitCount = static_cast<WORD>(bits);
    bh.biCompression = BI_RGB;
    if (f == pf16bit) {
        bh.biCompression = BI_BITFIELDS;
        DWORD* masks = reinterpret_cast<DWORD*>(info->Colors);
        masks[0] = 0xF800; masks[1] = 0x07E0; masks[2] = 0x001F;
    } else if (bits <= 8) {
        int count = 0;
        if (palette && paletteCount > 0) {
            // A palette longer than the format allows is cut, for example to 16 entries for 4
            // bits.
            count = paletteCount > (1 << bits) ? (1 << bits) : paletteCount;
            std::memcpy(info->Colors, palette, sizeof(RGBQUAD) * static_cast<size_t>(count));
        } else {
            DefaultPalette(f, info->Colors, count);
        }
        bh.biClrUsed = static_cast<DWORD>(count);
    }
    FBitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.get()), DIB_RGB_COLORS, &FBits, nullptr, 0);
    if (!FBitmap) {
        // After a failure the bitmap is empty, not left with a stale size.
        FWidth = FHeight = 0;
        throw EOutOfResources("Out of system resources");
    }
}

void TBitmap::SetSize(int w, int h) {
    // Skips the work only when the size is unchanged and a DIB exists, or when the area is zero.
    if (w == FWidth && h == FHeight && (FBitmap || w == 0 || h == 0)) return;
    TBitmap old;
    old.Assign(*this);
    RGBQUAD pal[256];
    int count = 0;
    // The palette is read before Create frees the old image.
    if (FBitmap && BitCountOf(FFormat) <= 8) count = static_cast<int>(GetDIBColorTable(MemoryDC(), 0, 256, pal));
    Create(w, h, FFormat, count ? pal : nullptr, count);
    // The old pixels are copied to the top-left corner; the copy is clipped to the new size when
    // the image shrinks.
    if (!old.Empty() && FBitmap)
        BitBlt(MemoryDC(), 0, 0, old.Width(), old.Height(), old.MemoryDC(), 0, 0, SRCCOPY);
}

void TBitmap::SetPixelFormat(TPixelFormat f) {
    if (f == FFormat) return;
    // BitCountOf throws on an invalid format before it is stored.
    if (Empty()) { BitCountOf(f); FFormat = f; return; }
    TBitmap old;
    old.Assign(*this);
    Create(FWidth, FHeight, f, nullptr, 0);
    // BitBlt converts the old pixels to the new format; for 8 bits and fewer the default palette
    // is used.
    BitBlt(MemoryDC(), 0, 0, FWidth, FHeight, old.MemoryDC(), 0, 0, SRCCOPY);
}

void TBitmap::SetMonochrome(bool v) {
    if (v) SetPixelFormat(pf1bit);
    else if (FFormat == pf1bit) SetPixelFormat(pfDevice);
}

void TBitmap::Clear() {
    FreeImage();
    FWidth = FHeight = 0;
}

void TBitmap::Assign(const TBitmap& other) {
    if (&other == this) return;
    // An empty source passes on only its format and size, with no DIB.
    if (other.Empty() || !other.FBitmap) {
        Clear();
        FFormat = other.FFormat;
        FWidth = other.FWidth;
        FHeight = other.FHeight;
        return;
    }
    RGBQUAD pal[256];
    int count = 0;
    if (BitCountOf(other.FFormat) <= 8)
        count = static_cast<int>(GetDIBColorTable(const_cast<TBitmap&>(other).MemoryDC(), 0, 256, pal));
    Create(other.FWidth, other.FHeight, other.FFormat, pal, count);
    // GdiFlush finishes pending GDI drawing before the bits are read or written directly.
    GdiFlush();
    // Both bitmaps have the same size and format, so their raw rows match byte for byte.
    std::memcpy(FBits, other.FBits, Stride(FWidth, BitCountOf(FFormat)) * static_cast<size_t>(FHeight));
}

void TBitmap::LoadFromStream(TStream& stream) {
    uint8_t fh[BitmapFileHeaderSize];
    if (stream.Read(fh, sizeof fh) != sizeof fh) throw EInvalidGraphic("Bitmap file is truncated");
    const uint32_t fileSize = GetLE32(fh + 2);
    // fileSize is checked to be at least the header size before the subtraction, so the
    // subtraction cannot wrap.
    if (fileSize < sizeof fh || static_cast<int64_t>(fileSize - sizeof fh) > stream.Remaining())
        throw EInvalidGraphic("Bitmap file size runs past the data");
    TBuffer file(fileSize);
    std::memcpy(file.Data(), fh, sizeof fh);
    stream.ReadBuffer(file.Data() + sizeof fh, fileSize - sizeof fh);
    TBitmapFileInfo info;
    try {
        info = CheckBitmapFile(file.Data(), file.Size());
        // Files whose pixels cannot be stored as they are decode through a pixel buffer into a
        // 24-bit bitmap.
        if (!info.StoredAsDrawn()) {
            LoadPixels(DecodeBitmapFile(file.Data(), file.Size()));
            return;
        }
    } catch (const EBitmapFormatError& e) {
        // Format errors from the decoder reach callers as EInvalidGraphic.
        throw EInvalidGraphic(e.Message());
    }
    RGBQUAD pal[256];
    for (uint32_t i = 0; i < info.ColorCount && i < 256; ++i) {
        const uint8_t* c = file.Data() + info.ColorTableOffset + i * info.ColorEntrySize;
        pal[i] = {c[0], c[1], c[2], 0};
    }
    const int w = info.Width, h = info.Height;
    Create(w, h, static_cast<TPixelFormat>(info.PixelFormat()), pal, static_cast<int>(std::min(info.ColorCount, 256u)));
    GdiFlush();
    const size_t stride = Stride(w, info.BitCount);
    const uint8_t* src = file.Data() + info.BitsOffset;
    uint8_t* dst = static_cast<uint8_t*>(FBits);
    for (int y = 0; y < h; ++y) {
        // A top-down file has its rows reversed into the bottom-up DIB. With h = 3, DIB row 0
        // receives file row 2.
        int from = info.TopDown ? h - 1 - y : y;
        std::memcpy(dst + stride * static_cast<size_t>(y), src + stride * static_cast<size_t>(from), stride);
    }
}

void TBitmap::LoadPixels(const TPixelBuffer& pixels) {
    const int w = pixels.Width(), h = pixels.Height();
    // Pixel buffers always produce a 24-bit bitmap.
    Create(w, h, pf24bit, nullptr, 0);
    GdiFlush();
    const size_t stride = Stride(w, 24);
    uint8_t* bits = static_cast<uint8_t*>(FBits);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bits + stride * static_cast<size_t>(h - 1 - y);  // bottom-up
        for (int x = 0; x < w; ++x) {
            TRGB c = pixels.Pixel(x, y);
            // TRGB keeps blue in bits 16 to 23 and red in the low byte, which is the reverse of
            // the DIB's blue, green, red byte order.
            row[3 * x] = static_cast<uint8_t>(c >> 16);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c);
        }
    }
}

TPixelBuffer TBitmap::Pixels() {
    TPixelBuffer pixels(FWidth, FHeight);
    if (Empty()) return pixels;
    // Going through a 24-bit copy lets every format be read with the same loop.
    TBitmap copy(FWidth, FHeight, pf24bit);
    BitBlt(copy.MemoryDC(), 0, 0, FWidth, FHeight, MemoryDC(), 0, 0, SRCCOPY);
    GdiFlush();
    const size_t stride = Stride(FWidth, 24);
    const uint8_t* bits = static_cast<const uint8_t*>(copy.FBits);
    for (int y = 0; y < FHeight; ++y) {
        const uint8_t* row = bits + stride * static_cast<size_t>(FHeight - 1 - y);  // bottom-up
        for (int x = 0; x < FWidth; ++x)
            pixels.SetPixel(x, y, TRGB(row[3 * x + 2]) | TRGB(row[3 * x + 1]) << 8 | TRGB(row[3 * x]) << 16);
    }
    return pixels;
}

void TBitmap::SaveToStream(TStream& stream) {
    int bits = BitCountOf(FFormat);
    uint32_t stride = Stride(FWidth, bits);
    uint32_t bitsSize = Empty() ? 0 : stride * static_cast<uint32_t>(FHeight);
    RGBQUAD pal[256];
    int colors = 0;
    if (!Empty() && bits <= 8) colors = static_cast<int>(GetDIBColorTable(MemoryDC(), 0, 256, pal));
    // For example, an 8-bit bitmap with 256 colors gives extra = 1024 and off = 1078. A 10 by 10
    // image has stride 12, so 120 bytes of bits and a file size of 1198.
    uint32_t extra = FFormat == pf16bit ? 12 : static_cast<uint32_t>(colors) * 4;
    uint32_t off = 14 + 40 + extra;
    uint8_t hdr[54] = {};
    hdr[0] = 'B'; hdr[1] = 'M';
    SetLE32(hdr + 2, off + bitsSize);
    SetLE32(hdr + 10, off);
    SetLE32(hdr + 14, 40);
    SetLE32(hdr + 18, static_cast<uint32_t>(FWidth));
    SetLE32(hdr + 22, static_cast<uint32_t>(FHeight));
    SetLE16(hdr + 26, 1);
    SetLE16(hdr + 28, static_cast<uint16_t>(bits));
    SetLE32(hdr + 30, FFormat == pf16bit ? BI_BITFIELDS : BI_RGB);
    SetLE32(hdr + 34, bitsSize);
    SetLE32(hdr + 38, 3780);
    SetLE32(hdr + 42, 3780);
    SetLE32(hdr + 46, static_cast<uint32_t>(colors));
    stream.WriteBuffer(hdr, 54);
    if (FFormat == pf16bit) {
        uint8_t m[12];
        // The same masks that Create gives a pf16bit DIB.
        SetLE32(m, 0xF800); SetLE32(m + 4, 0x07E0); SetLE32(m + 8, 0x001F);
        stream.WriteBuffer(m, 12);
    } else if (colors) {
        stream.WriteBuffer(pal, static_cast<size_t>(colors) * 4);
    }
    if (bitsSize) {
        GdiFlush();
        // Rows are written bottom-up, as they are stored.
        stream.WriteBuffer(FBits, bitsSize);
    }
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    // fmShareDenyNone lets the file be read while another program has it open.
    TFileStream f(fileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(f);
}

void TBitmap::SaveToFile(const std::string& fileName) {
    TMemoryStream m;
    // The image is built in memory first, so the file is written only once encoding has succeeded.
    SaveToStream(m);
    m.SaveToFile(fileName);
}

// ---- icon ------------------------------------------------------------------------------------

TIcon::~TIcon() { Clear(); }

void TIcon::Clear() {
    if (FHandle) DestroyIcon(FHandle);
    FHandle = nullptr;
    FData.clear();
    FWidth = FHeight = 0;
}

void TIcon::LoadFromStream(TStream& stream) {
    std::string data;
    try {
        // The file is read before Clear, so a failed read keeps the current icon.
        data = ReadIconFile(stream);
    } catch (const EIconFormatError& e) {
        throw EInvalidGraphic(e.Message());
    }
    Clear();
    FData = std::move(data);
    // The reported size is that of the file's first image.
    const TIconImageInfo first = CheckIconFile(reinterpret_cast<const uint8_t*>(FData.data()), FData.size()).Images[0];
    FWidth = first.Width;
    FHeight = first.Height;
}

HICON TIcon::Handle() {
    if (!FHandle && !FData.empty()) {
        // The first directory entry starts after the 6-byte header; its image size is at offset 8
        // and its data offset at 12.
        const uint8_t* e = reinterpret_cast<const uint8_t*>(FData.data()) + 6;
        uint32_t size = GetLE32(e + 8), off = GetLE32(e + 12);
        FHandle = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(FData.data() + off), size, TRUE, 0x00030000,
                                           FWidth, FHeight, LR_DEFAULTCOLOR);
    }
    return FHandle;
}

void TIcon::SaveToStream(TStream& stream) {
    // The stored file bytes are written unchanged; an empty icon writes nothing.
    if (!FData.empty()) stream.WriteBuffer(FData.data(), FData.size());
}

void TIcon::LoadFromFile(const std::string& fileName) {
    TFileStream f(fileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(f);
}

void TIcon::SaveToFile(const std::string& fileName) {
    TFileStream f(fileName, fmCreate);
    SaveToStream(f);
}
