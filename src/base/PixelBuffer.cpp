#include "PixelBuffer.h"
#include <algorithm>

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

