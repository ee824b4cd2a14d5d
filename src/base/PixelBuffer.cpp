#include "PixelBuffer.h"
#include <algorithm>
#include <cmath>

const char* const SInvalidBitmapFormat = "演算できないビットマップ形式です。";

TPixelBuffer::TPixelBuffer(int width, int height, TRGB fill) {
    if (width < 0 || height < 0 || width > MaxBitmapSide || height > MaxBitmapSide ||
        uint64_t(width) * uint64_t(height) > MaxBitmapPixels)
        throw EInvalidBitmap(SInvalidBitmapFormat);
    FWidth = width;
    FHeight = height;
    FPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), fill & 0xFFFFFF);
}

void TPixelBuffer::FillRect(const TPixelRect& r, TRGB c) {
    int l = std::max(r.Left, 0), t = std::max(r.Top, 0);
    int rt = std::min(r.Right, FWidth), b = std::min(r.Bottom, FHeight);
    for (int y = t; y < b; ++y)
        for (int x = l; x < rt; ++x) SetPixel(x, y, c);
}


namespace {

struct TTap {
    int Index;
    int Weight;  // in 1/65536
};

// The weights of each destination coordinate over the source ones: a triangle as wide as a
// source pixel or a destination pixel, whichever is larger, summing to exactly 65536.
std::vector<std::vector<TTap>> FilterTaps(int from, int to) {
    std::vector<std::vector<TTap>> taps(static_cast<size_t>(to));
    const double scale = double(from) / to, support = std::max(scale, 1.0);
    for (int d = 0; d < to; ++d) {
        const double centre = (d + 0.5) * scale - 0.5;
        const int lo = std::max(0, static_cast<int>(std::floor(centre - support)) + 1);
        const int hi = std::min(from - 1, static_cast<int>(std::ceil(centre + support)) - 1);
        const auto weight = [&](int s) { return 1.0 - std::abs(s - centre) / support; };
        double sum = 0;
        for (int s = lo; s <= hi; ++s) sum += weight(s);
        std::vector<TTap>& list = taps[static_cast<size_t>(d)];
        int total = 0;
        for (int s = lo; s <= hi; ++s) {
            const int share = static_cast<int>(weight(s) / sum * 65536 + 0.5);
            if (share > 0) list.push_back({s, share});
            total += share;
        }
        // The rounding goes to the nearest source pixel, which always has a share.
        const int nearest = std::clamp(static_cast<int>(std::floor(centre + 0.5)), lo, hi);
        for (TTap& t : list)
            if (t.Index == nearest) t.Weight += 65536 - total;
    }
    return taps;
}

// Each row resampled to `width` pixels, the result turned on its side (rows become columns):
// twice applied, the picture is scaled both ways and upright again.
TPixelBuffer ResampleRowsTurned(const TPixelBuffer& source, int width) {
    TPixelBuffer out(source.Height(), width);
    const auto taps = FilterTaps(source.Width(), width);
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < width; ++x) {
            int64_t r = 0, g = 0, b = 0;
            for (const TTap& t : taps[static_cast<size_t>(x)]) {
                const TRGB c = source.Pixel(t.Index, y);
                r += int64_t(c & 0xFF) * t.Weight;
                g += int64_t((c >> 8) & 0xFF) * t.Weight;
                b += int64_t(c >> 16) * t.Weight;
            }
            auto level = [](int64_t v) { return static_cast<TRGB>(std::clamp<int64_t>((v + 32768) >> 16, 0, 255)); };
            out.SetPixel(y, x, level(r) | level(g) << 8 | level(b) << 16);
        }
    return out;
}

}  // namespace

TPixelBuffer ScalePixels(const TPixelBuffer& source, int width, int height) {
    if (source.Empty() || width <= 0 || height <= 0) return TPixelBuffer(width, height);
    return ResampleRowsTurned(ResampleRowsTurned(source, width), height);
}

void ScaleMaskedPixels(TPixelBuffer& image, TPixelBuffer& mask, int width, int height, TRGB background) {
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (mask.Contains(x, y) && mask.Pixel(x, y) == rgbWhite) image.SetPixel(x, y, background);
    image = ScalePixels(image, width, height);
    mask = ScalePixels(mask, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) mask.SetPixel(x, y, (mask.Pixel(x, y) & 0xFF) >= 128 ? rgbWhite : rgbBlack);
}
