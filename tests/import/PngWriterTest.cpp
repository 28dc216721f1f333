/*
 * Encodes with EncodeFastPng and reads the result back with Qt's own decoder, so the writer is
 * held against an independent reader, down to the last pixel.
 */
#include "PictureFixtures.h"
#include "core/import/PngWriter.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

TEST(PngWriter, PixelsComeBackExactly)
{
    QImage translucent = test::Texture(97, 61).convertToFormat(QImage::Format_ARGB32);
    // Spreads the alpha over 0 to 255. The colour under an alpha of 0 has to survive as well.
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x)
            translucent.setPixel(x, y, (translucent.pixel(x, y) & 0x00FFFFFF) | quint32((x * 7 + y) % 256) << 24);

    for (const QImage &image : {test::Texture(97, 61), translucent, QImage(1, 1, QImage::Format_RGB32)}) {
        const QByteArray png = EncodeFastPng(image);
        EXPECT_EQ(test::ContentFormat(png), "png");
        const QImage back = test::Decoded(png);
        ASSERT_EQ(back.size(), image.size());
        EXPECT_EQ(back.hasAlphaChannel(), image.hasAlphaChannel());
        // QImage's comparison also looks at the format, so both sides are brought to the same one
        // first.
        const QImage::Format exact = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        EXPECT_EQ(back.convertToFormat(exact), image.convertToFormat(exact));
    }
}

TEST(PngWriter, NoPictureGivesNoBytes)
{
    EXPECT_TRUE(EncodeFastPng(QImage()).isEmpty());
}

} // namespace
} // namespace arkelo
