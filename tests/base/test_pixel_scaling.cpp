#include "base/PixelBuffer.h"
#include <gtest/gtest.h>

namespace {
int Channel(TRGB c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
}  // namespace

// Pictures follow the display scaling: the same size is the same picture, growing is smooth (no
// doubled pixels, no colour outside the original's range), shrinking averages, and a masked
// picture's key colour never reaches the drawn edge.
TEST(PixelScaling, SameSizeCopiesGrowingBlendsShrinkingAverages) {
    TPixelBuffer picture(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) picture.SetPixel(x, y, static_cast<TRGB>((x * 37 + y * 11) | (y * 50) << 8 | (x * 30) << 16));
    EXPECT_EQ(ScalePixels(picture, 7, 5), picture);

    // A black-white edge doubled has grey steps in it, and every value lies between the two.
    TPixelBuffer edge(4, 1, rgbBlack);
    edge.SetPixel(2, 0, rgbWhite);
    edge.SetPixel(3, 0, rgbWhite);
    const TPixelBuffer grown = ScalePixels(edge, 8, 2);
    ASSERT_EQ(grown.Width(), 8);
    ASSERT_EQ(grown.Height(), 2);
    EXPECT_EQ(grown.Pixel(0, 0), rgbBlack);
    EXPECT_EQ(grown.Pixel(7, 1), rgbWhite);
    const int step = Channel(grown.Pixel(3, 0), 0);
    EXPECT_GT(step, 0);
    EXPECT_LT(step, 255);
    EXPECT_EQ(grown.Pixel(3, 0), grown.Pixel(3, 1));
    for (int x = 1; x < 8; ++x) EXPECT_GE(Channel(grown.Pixel(x, 0), 0), Channel(grown.Pixel(x - 1, 0), 0)) << x;

    // One and a half times: 164 x 294 becomes 246 x 441, the corners keep their colours.
    TPixelBuffer left(164, 294, 0x102030);
    left.SetPixel(0, 0, 0xFFFFFF);
    const TPixelBuffer wide = ScalePixels(left, 246, 441);
    EXPECT_EQ(wide.Width(), 246);
    EXPECT_EQ(wide.Height(), 441);
    EXPECT_EQ(wide.Pixel(245, 440), 0x102030u);
    EXPECT_EQ(wide.Pixel(100, 200), 0x102030u);

    // Halving a checkerboard gives its mean grey everywhere.
    TPixelBuffer board(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) board.SetPixel(x, y, (x + y) % 2 ? rgbWhite : rgbBlack);
    const TPixelBuffer half = ScalePixels(board, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_NEAR(Channel(half.Pixel(x, y), 8), 128, 8) << x << "," << y;

    EXPECT_TRUE(ScalePixels(TPixelBuffer(), 3, 3) == TPixelBuffer(3, 3));
}

TEST(PixelScaling, MaskedPictureTakesTheBackgroundAtItsEdgesAndKeepsItsShape) {
    const TRGB key = 0xFF00FF, ink = 0x0000C0, background = 0xFFFFFF;
    TPixelBuffer image(6, 6, key), mask(6, 6, rgbWhite);
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 5; ++x) {
            image.SetPixel(x, y, ink);
            mask.SetPixel(x, y, rgbBlack);
        }
    ScaleMaskedPixels(image, mask, 12, 12, background);
    ASSERT_EQ(image.Width(), 12);
    ASSERT_EQ(mask.Height(), 12);
    int opaque = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const TRGB c = image.Pixel(x, y), m = mask.Pixel(x, y);
            ASSERT_TRUE(m == rgbWhite || m == rgbBlack);
            if (m == rgbWhite) continue;
            ++opaque;
            // Opaque pixels blend ink with the background only: green never leaves its range.
            EXPECT_EQ(Channel(c, 8), Channel(c, 16)) << x << "," << y;
            EXPECT_GE(Channel(c, 0), 0xC0) << x << "," << y;
        }
    EXPECT_NEAR(opaque, 64, 8);  // the 4 x 4 square doubled
    EXPECT_EQ(mask.Pixel(0, 0), rgbWhite);
    EXPECT_EQ(mask.Pixel(6, 6), rgbBlack);
    EXPECT_EQ(image.Pixel(6, 6), ink);
}
