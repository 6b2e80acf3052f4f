/*
 * Checks how an image sizes its rows and that copies do not share pixels. Images are built from a
 * format, a width, a signed height and an optional bitmap width, and their buffers are filled to
 * the computed size. The copy tests then change one image and look at the other.
 */
#include "zkbase/BitmapImage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Writes every byte the image should hold: a short buffer shows under ASan.
void Fill(CBitmapImage& image, UCHAR value)
{
    // The sign of the height only gives the row order, so the buffer size needs its magnitude.
    const int rows = image.GetHeight() < 0 ? -image.GetHeight() : image.GetHeight();
    std::memset(image.GetBuffer(), value, static_cast<size_t>(rows) * image.GetInputLineSize());
}

} // namespace

TEST(BitmapImageTest, LineSizeFollowsTheFormatAndBitmapWidth)
{
    const struct {
        EColorFormat color;
        SHORT width, height, bitmapWidth;
        // Bytes per row: 8 x 3 = 24 when the bitmap width is given, and 7 x 2 = 14 for RGB565, not
        // rounded up to 16.
        USHORT line;
    } cases[] = {
        {kColorRgb32, 10, 4, 0, 40},
        {kColorRgb24, 5, -3, 0, 16}, // 15 bytes padded to 16; a top-down height
        {kColorRgb24, 5, 3, 8, 24},  // the bitmap width wins over the width
        {kColorRgb565, 7, 2, 0, 14},
        {kColorGrey, 3, 3, 0, 12}, // any other format: four bytes a pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        CBitmapImage image(c.color, c.width, c.height, c.bitmapWidth);
        EXPECT_EQ(image.GetColor(), c.color);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        EXPECT_EQ(image.GetBitmapWidth(), c.bitmapWidth);
        EXPECT_EQ(image.GetInputLineSize(), c.line);
        ASSERT_NE(image.GetBuffer(), nullptr);
        Fill(image, 0x5A);
    }
}

TEST(BitmapImageTest, CopiesOwnTheirBytes)
{
    CBitmapImage image(kColorRgb24, 5, -3, 0);
    // 48 bytes are 3 rows of 16, padding included.
    for (int i = 0; i < 48; ++i)
        image.GetBuffer()[i] = static_cast<UCHAR>(i);

    CBitmapImage copy(image);
    ASSERT_NE(copy.GetBuffer(), image.GetBuffer());
    EXPECT_EQ(copy.GetHeight(), -3);
    EXPECT_EQ(std::memcmp(copy.GetBuffer(), image.GetBuffer(), 48), 0);

    // Starts with another format and a larger buffer, so assignment has to replace both.
    CBitmapImage other(kColorRgb32, 100, 100, 0);
    other = image;
    EXPECT_EQ(other.GetColor(), kColorRgb24);
    EXPECT_EQ(other.GetWidth(), 5);
    ASSERT_NE(other.GetBuffer(), image.GetBuffer());
    EXPECT_EQ(std::memcmp(other.GetBuffer(), image.GetBuffer(), 48), 0);
    Fill(other, 1);
    EXPECT_EQ(image.GetBuffer()[0], 0);

    // The reference makes this a self-assignment; the last byte must survive it.
    CBitmapImage& same = other;
    other = same;
    EXPECT_EQ(other.GetBuffer()[47], 1);
}
