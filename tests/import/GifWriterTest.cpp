/*
 * Round trips through EncodeGif and the Decoded helper, so colours, size and transparency are
 * judged on the picture a reader gets back. Each test asserts the decoded size before it looks at
 * pixels, since a null or wrongly sized picture would make the pixel checks meaningless.
 */
#include "PictureFixtures.h"
#include "core/import/GifWriter.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::Decoded;

TEST(GifWriter, WritesAGifQtReadsBackWithItsColours)
{
    const QByteArray gif = EncodeGif(test::Quadrants(90, 70));
    EXPECT_EQ(test::ContentFormat(gif), "gif");
    const QImage back = Decoded(gif);
    ASSERT_EQ(back.size(), QSize(90, 70));
    EXPECT_EQ(test::QuadrantColours(back), "RGBW");
    EXPECT_FALSE(back.hasAlphaChannel());
}

TEST(GifWriter, ManyColoursAreApproximatedWithinThePalette)
{
    // Far more than 256 colours: the quantizer's choice must stay close to every pixel.
    const QImage texture = test::Texture(160, 120);
    const QImage back = Decoded(EncodeGif(texture));
    ASSERT_EQ(back.size(), texture.size());
    // The bound is on the mean, so a few pixels may be further off as long as the whole stays
    // close.
    EXPECT_LT(test::Difference(back, texture).mean, 6.0);
}

TEST(GifWriter, TransparentPixelsStayTransparent)
{
    QImage image(40, 20, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and the loops below set only columns 10 and 20 to
    // 39.
    image.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y) {
        for (int x = 20; x < 40; ++x)
            image.setPixel(x, y, qRgba(0, 0, 255, x < 30 ? 255 : 200));  // nearly opaque counts as opaque
        image.setPixel(10, y, qRgba(255, 0, 0, 100));                     // mostly transparent counts as clear
    }
    const QImage back = Decoded(EncodeGif(image)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(back.size(), image.size());
    EXPECT_EQ(qAlpha(back.pixel(5, 5)), 0);
    EXPECT_EQ(qAlpha(back.pixel(10, 5)), 0);
    // Column 25 went in with alpha 255 and column 35 with 200; both come back fully opaque,
    // because a GIF pixel is either opaque or clear.
    EXPECT_EQ(back.pixel(25, 5), qRgba(0, 0, 255, 255));
    EXPECT_EQ(back.pixel(35, 5), qRgba(0, 0, 255, 255));
}

TEST(GifWriter, OnePixelAndOneColour)
{
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(qRgb(10, 200, 30));
    const QImage back = Decoded(EncodeGif(dot));
    ASSERT_EQ(back.size(), QSize(1, 1));
    EXPECT_EQ(back.pixel(0, 0), qRgb(10, 200, 30));
    EXPECT_TRUE(EncodeGif(QImage()).isEmpty());
}

} // namespace
} // namespace arkelo
