/*
 * Checks the shortcut of decoding a JPEG at 1/2, 1/4 or 1/8 of its size. JpegReductionFor picks
 * the denominator from the picture's size and the wanted one, and DecodeJpegReduced does the
 * decoding, giving a null image for input it cannot use. An ordinary full decode, scaled down,
 * serves as the reference.
 */
#include "PictureFixtures.h"
#include "core/import/JpegReducedDecode.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

TEST(JpegReducedDecode, ReductionIsTheLargestThatStillCoversTheWantedSize)
{
    // Both sides must still cover the wanted size. For 6000 x 4000 and 1620 x 1080, half gives
    // 3000 x 2000, while a quarter gives 1500 x 1000 and is too small, so the answer is 2.
    const struct {
        QSize size, wanted;
        int denominator;
    } cases[] = {
        {{4000, 3000}, {1440, 1080}, 2},
        {{4000, 3000}, {2001, 1080}, 1},  // half would be one pixel short
        {{4000, 3000}, {2000, 1500}, 2},
        {{4000, 3000}, {64, 48}, 8},
        {{4000, 3000}, {500, 376}, 4},    // 1/8 gives 375 rows
        {{6000, 4000}, {1620, 1080}, 2},
        {{17, 9}, {3, 2}, 8},             // sides round up: 3 x 2
        {{400, 300}, {400, 300}, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JpegReductionFor(c.size, c.wanted), c.denominator) << c.wanted.width() << "x" << c.wanted.height();
}

TEST(JpegReducedDecode, ReducedDecodeMatchesAScaledFullDecode)
{
    // Sides a multiple of 8, as cameras make them: each reduced pixel is a whole block.
    const QByteArray jpeg = test::Encoded(test::Texture(1600, 1200), "jpeg");
    const QImage full = test::Decoded(jpeg);
    for (int denominator : {2, 4, 8}) {
        const QImage reduced = DecodeJpegReduced(jpeg, denominator);
        const QSize expected(1600 / denominator, 1200 / denominator);
        ASSERT_EQ(reduced.size(), expected) << denominator;
        EXPECT_EQ(reduced.format(), QImage::Format_RGB32);
        const test::PixelDifference difference
            = test::Difference(reduced, full.scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // The mean catches an overall shift in colour or brightness, the maximum a local fault
        // that a mean over the whole picture would hide.
        EXPECT_LT(difference.mean, 1.5) << denominator;
        EXPECT_LT(difference.max, 64) << denominator;  // a shifted row or block differs by ~175
    }
}

TEST(JpegReducedDecode, PartialBlocksRoundTheSidesUp)
{
    const QByteArray jpeg = test::Encoded(test::Quadrants(1601, 1203), "jpeg");
    // 1601 / 8 = 200.1 and 1203 / 8 = 150.4 become 201 and 151; halves of 800.5 and 601.5 become
    // 801 and 602.
    EXPECT_EQ(DecodeJpegReduced(jpeg, 8).size(), QSize(201, 151));
    EXPECT_EQ(DecodeJpegReduced(jpeg, 2).size(), QSize(801, 602));
    EXPECT_EQ(test::QuadrantColours(DecodeJpegReduced(jpeg, 4)), "RGBW");
}

TEST(JpegReducedDecode, GreyJpegComesOutAsGreyRgb)
{
    QImage grey = test::Texture(64, 64).convertToFormat(QImage::Format_Grayscale8);
    const QImage reduced = DecodeJpegReduced(test::Encoded(grey, "jpeg"), 2);
    ASSERT_EQ(reduced.size(), QSize(32, 32));
    const QRgb pixel = reduced.pixel(10, 20);
    EXPECT_EQ(qRed(pixel), qGreen(pixel));
    EXPECT_EQ(qGreen(pixel), qBlue(pixel));
    EXPECT_EQ(qAlpha(pixel), 255);
}

TEST(JpegReducedDecode, NotAJpegIsNull)
{
    const QByteArray jpeg = test::Encoded(test::Quadrants(64, 64), "jpeg");
    // These bytes begin as a proper JPEG, so this is the truncated case, unlike the PNG and the
    // empty input after it.
    EXPECT_TRUE(DecodeJpegReduced(jpeg.left(100), 2).isNull());
    EXPECT_TRUE(DecodeJpegReduced(test::Encoded(test::Quadrants(64, 64), "png"), 2).isNull());
    EXPECT_TRUE(DecodeJpegReduced(QByteArray(), 2).isNull());
}

} // namespace
} // namespace arkelo
