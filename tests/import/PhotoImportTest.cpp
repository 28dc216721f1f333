/*
 * Runs ImportPhoto on pictures encoded in memory and checks the three things it gives back: the
 * stored bytes, the thumbnail bytes and the size. Most pictures are coloured quarters, so a
 * four-letter string shows whether the content came through upright, while the sizes show the
 * scaling. A photo over the maximum is expected back scaled in its own format, one within it byte
 * for byte, and a GIF byte for byte in either case. A refused input gives an empty optional, which
 * is why the tests assert the result before reading it.
 */
#include "PictureFixtures.h"
#include "core/import/GifWriter.h"
#include "core/import/PhotoImport.h"
#include "core/import/PictureEncoding.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::ContentFormat;
using test::Decoded;
using test::Encoded;
using test::QuadrantColours;

// The name has no extension, so the format can come from the bytes alone. Passing 0 for both sides
// means no maximum.
std::optional<ImportedPhoto> Import(const QByteArray &bytes, int maxW, int maxH)
{
    return ImportPhoto(bytes, QStringLiteral("photo"), {maxW, maxH});
}

TEST(PhotoImport, LargeJpegIsScaledToTheMaximumWithAJpegThumbnail)
{
    // The side with the smaller factor decides. For 4000 x 3000 that is the height: 1080 / 3000 =
    // 0.36 against 1920 / 4000 = 0.48, and 4000 * 0.36 = 1440. For 3000 x 4000 it is 1080 / 4000 =
    // 0.27, and 3000 * 0.27 = 810.
    const struct {
        QSize picture, stored, thumbnail;
    } cases[] = {
        {{4000, 3000}, {1440, 1080}, {64, 48}},
        {{3000, 4000}, {810, 1080}, {48, 64}},
    };
    for (const auto &c : cases) {
        const QImage original = test::Quadrants(c.picture.width(), c.picture.height());
        const auto photo = Import(Encoded(original, "jpeg"), 1920, 1080);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->size, c.stored);
        EXPECT_EQ(ContentFormat(photo->stored), "jpeg");
        EXPECT_EQ(ContentFormat(photo->thumbnail), "jpeg");
        const QImage stored = Decoded(photo->stored);
        const QImage thumbnail = Decoded(photo->thumbnail);
        EXPECT_EQ(stored.size(), c.stored);
        EXPECT_EQ(thumbnail.size(), c.thumbnail);
        EXPECT_EQ(QuadrantColours(stored), "RGBW");
        EXPECT_EQ(QuadrantColours(thumbnail), "RGBW");
    }
}

TEST(PhotoImport, ScaledPhotoKeepsItsFormat)
{
    for (const char *format : {"bmp", "jpeg", "png"}) {
        const auto photo = Import(Encoded(test::Quadrants(300, 200), format), 150, 150);
        ASSERT_TRUE(photo) << format;
        EXPECT_EQ(photo->size, QSize(150, 100));
        EXPECT_EQ(ContentFormat(photo->stored), format);
        EXPECT_EQ(ContentFormat(photo->thumbnail), format);
        EXPECT_EQ(Decoded(photo->stored).size(), QSize(150, 100)) << format;
        // 200 * 64 / 300 = 42.67, rounded to 43; the stored 150 x 100 leads to the same.
        EXPECT_EQ(Decoded(photo->thumbnail).size(), QSize(64, 43)) << format;
        EXPECT_EQ(QuadrantColours(Decoded(photo->stored)), "RGBW") << format;
    }
}

TEST(PhotoImport, PhotoWithinTheMaximumIsStoredByteForByte)
{
    const struct {
        const char *format;
        QSize picture;
        int maxW, maxH;
        QSize thumbnail;
    } cases[] = {
        {"jpeg", {1920, 1080}, 1920, 1080, {64, 36}},  // exactly at the maximum
        {"jpeg", {4000, 3000}, 0, 0, {64, 48}},        // no maximum: only the thumbnail is decoded, reduced
        {"png", {300, 200}, 0, 0, {64, 43}},
        {"bmp", {300, 200}, 1000, 1000, {64, 43}},
        {"png", {50, 30}, 1920, 1080, {50, 30}},       // smaller than a thumbnail
    };
    for (const auto &c : cases) {
        const QByteArray bytes = Encoded(test::Quadrants(c.picture.width(), c.picture.height()), c.format);
        const auto photo = Import(bytes, c.maxW, c.maxH);
        ASSERT_TRUE(photo) << c.format;
        // Comparing bytes and not pixels also catches a needless second encoding, which would look
        // almost the same once decoded.
        EXPECT_EQ(photo->stored, bytes) << c.format;
        EXPECT_EQ(photo->size, c.picture);
        EXPECT_EQ(ContentFormat(photo->thumbnail), c.format);
        const QImage thumbnail = Decoded(photo->thumbnail);
        EXPECT_EQ(thumbnail.size(), c.thumbnail) << c.format;
        EXPECT_EQ(QuadrantColours(thumbnail), "RGBW") << c.format;
    }
}

TEST(PhotoImport, GifIsStoredByteForByteWithAGifThumbnail)
{
    const QByteArray gif = EncodeGif(test::Quadrants(2000, 2000));  // Qt writes no GIF
    // The picture is well over 800 x 600, yet the size must stay 2000 x 2000: the maximum does not
    // apply to a GIF, only its thumbnail is scaled.
    const auto photo = Import(gif, 800, 600);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->stored, gif);
    EXPECT_EQ(photo->size, QSize(2000, 2000));
    EXPECT_EQ(ContentFormat(photo->thumbnail), "gif");
    const QImage thumbnail = Decoded(photo->thumbnail);
    EXPECT_EQ(thumbnail.size(), QSize(64, 64));
    EXPECT_EQ(QuadrantColours(thumbnail), "RGBW");
}

TEST(PhotoImport, ExifOrientationIsAppliedBeforeSizing)
{
    // Where the raw top-left, top-right, bottom-left and bottom-right quarters (R, G, B, W) are
    // seen under each EXIF orientation.
    const char *seen[] = {"RGBW", "GRWB", "WBGR", "BWRG", "RBGW", "BRWG", "WGBR", "GWRB"};
    const QByteArray raw = Encoded(test::Quadrants(400, 300), "jpeg");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // Orientations 5 to 8 swap the axes, so the raw 400 x 300 is seen as 300 x 400.
        const bool turned = orientation >= 5;
        // The coded pixels are the same in every round; only the tag differs.
        const QByteArray bytes = test::WithExifOrientation(raw, orientation);
        SCOPED_TRACE(orientation);

        // 100 x 100 decodes at a quarter, 240 x 240 in full.
        for (int box : {100, 240}) {
            const auto scaled = Import(bytes, box, box);
            ASSERT_TRUE(scaled);
            // For a box of 100 this is 75 x 100 when turned and 100 x 75 otherwise.
            const QSize expected = turned ? QSize(box * 3 / 4, box) : QSize(box, box * 3 / 4);
            // Decoded ignores EXIF orientation, so the right colours here mean that the pixels
            // themselves were turned.
            const QImage stored = Decoded(scaled->stored);
            EXPECT_EQ(scaled->size, expected);
            EXPECT_EQ(stored.size(), expected);
            EXPECT_EQ(QuadrantColours(stored), seen[orientation - 1]) << box;
            EXPECT_EQ(QuadrantColours(Decoded(scaled->thumbnail)), seen[orientation - 1]) << box;
        }

        // At its size the file is kept as it is (readers apply its orientation); the size is
        // still the seen one and the thumbnail is turned.
        const auto kept = Import(bytes, 0, 0);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->stored, bytes);
        EXPECT_EQ(kept->size, turned ? QSize(300, 400) : QSize(400, 300));
        const QImage thumbnail = Decoded(kept->thumbnail);
        EXPECT_EQ(thumbnail.size(), turned ? QSize(48, 64) : QSize(64, 48));
        EXPECT_EQ(QuadrantColours(thumbnail), seen[orientation - 1]);
    }
}

TEST(PhotoImport, PngKeepsItsAlphaWhenScaled)
{
    // Three upright bands: the left half transparent, the next quarter opaque red, the last
    // quarter blue at half alpha. ARGB32 is not premultiplied, so setPixel stores these values as
    // given.
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 200; ++y) {
        for (int x = 200; x < 400; ++x)
            image.setPixel(x, y, x < 300 ? qRgba(255, 0, 0, 255) : qRgba(0, 0, 255, 128));
    }
    const auto photo = Import(Encoded(image, "png"), 100, 100);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->size, QSize(100, 50));
    for (const QByteArray &bytes : {photo->stored, photo->thumbnail}) {
        EXPECT_EQ(ContentFormat(bytes), "png");
        const QImage back = Decoded(bytes).convertToFormat(QImage::Format_ARGB32);
        // The samples below lie near the middle of each band, away from edges that scaling blends:
        // x = 25, 62 and 87 in the stored 100 pixels, 16, 40 and 56 in the thumbnail's 64.
        const int w = back.width();
        const int y = back.height() / 2;
        EXPECT_EQ(qAlpha(back.pixel(w / 4, y)), 0) << w;
        EXPECT_EQ(back.pixel(w * 5 / 8, y), qRgba(255, 0, 0, 255)) << w;
        // Premultiplied, a blue of 255 at alpha 128 is 128, so colour left in that form would miss
        // 255 by far more than the 2 allowed for rounding.
        const QRgb halfBlue = back.pixel(w * 7 / 8, y);
        EXPECT_NEAR(qAlpha(halfBlue), 128, 1) << w;
        EXPECT_NEAR(qBlue(halfBlue), 255, 2) << w;  // not darkened by premultiplication
    }
}

TEST(PhotoImport, ContentDecidesTheFormatNotTheName)
{
    const QByteArray png = Encoded(test::Quadrants(300, 200), "png");
    // The 150 x 150 box forces a new encoding. Without it the stored bytes would merely be the
    // input, and their format would say nothing about which encoder was picked.
    const auto photo = ImportPhoto(png, QStringLiteral("holiday.jpg"), {150, 150});
    ASSERT_TRUE(photo);
    EXPECT_EQ(ContentFormat(photo->stored), "png");
    EXPECT_EQ(ContentFormat(photo->thumbnail), "png");
}

TEST(PhotoImport, WhatDoesNotDecodeAsAPictureIsRefused)
{
    // A sound picture that the cases below cut short or give a false size. The PPM case is
    // different: Qt writes that file itself, so it is a proper picture in a format the import does
    // not take.
    const QByteArray jpeg = Encoded(test::Quadrants(64, 48), "jpeg");
    const struct {
        const char *what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("not a picture at all, only words")},
        {"random", QByteArray(4096, '\x5a')},
        {"truncated JPEG header", jpeg.left(100)},
        {"JPEG claiming no rows", test::WithClaimedJpegSize(jpeg, 64, 0)},
        // 400 megapixels from a few bytes: over the limit, refused before any decode.
        {"decompression bomb", test::WithClaimedJpegSize(jpeg, 20000, 20000)},
        {"other format", Encoded(test::Quadrants(64, 48), "ppm")},
    };
    // Tried with and without a maximum, since a file that would be kept as it is has to be refused
    // just like one that would be scaled.
    for (const auto &c : cases) {
        EXPECT_FALSE(Import(c.bytes, 0, 0)) << c.what;
        EXPECT_FALSE(Import(c.bytes, 1920, 1080)) << c.what;
    }
}

TEST(PhotoImport, BigPhotoJustUnderTheBombLimitIsAccepted)
{
    // 20000 x 13000 = 260 megapixels claimed; decoded at 1/8 for the thumbnail.
    const QByteArray jpeg = test::WithClaimedJpegSize(Encoded(test::Quadrants(64, 48), "jpeg"), 20000, 13000);
    // The coded data still covers only 64 x 48, so sizes are checked here and colours are not.
    const auto photo = Import(jpeg, 0, 0);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->size, QSize(20000, 13000));
    // 13000 * 64 / 20000 = 41.6, rounded to 42.
    EXPECT_EQ(Decoded(photo->thumbnail).size(), QSize(64, 42));
}

TEST(PhotoImport, ReducedDecodeLooksLikeAFullDecode)
{
    // 4:3 like each box below, so the fitted size is exactly the box.
    const QByteArray jpeg = Encoded(test::Texture(1600, 1200), "jpeg");
    const QImage full = Decoded(jpeg);
    // 400 x 300 is an exact quarter; 500 x 375 is decoded at half and area-averaged; 900 x 675
    // is decoded in full, so it must come out as the reference does.
    const struct {
        QSize box;
        double meanBelow;
    } cases[] = {{{400, 300}, 2.0}, {{500, 375}, 2.0}, {{900, 675}, 0.01}};
    for (const auto &c : cases) {
        const auto photo = Import(jpeg, c.box.width(), c.box.height());
        ASSERT_TRUE(photo);
        const QImage stored = Decoded(photo->stored);
        // Must stop the test on a mismatch: Difference walks the first picture's size and reads
        // the same rows and columns from the second.
        ASSERT_EQ(stored.size(), c.box);
        // The reference goes through the same encoder, so that only the decode differs.
        const QImage reference = Decoded(
            EncodePicture(full.scaled(c.box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), "jpeg"));
        const test::PixelDifference difference = test::Difference(stored, reference);
        // The mean runs over all colour values. At 900 x 675 there are 1,822,500 of them, so 0.01
        // allows a total difference of about 18,000.
        EXPECT_LT(difference.mean, c.meanBelow) << c.box.width();
        // Catches a local fault that the mean hides: one 8 x 8 block wrong by 255 in every channel
        // moves the mean of a 400 x 300 picture by only 0.14.
        EXPECT_LT(difference.max, 64) << c.box.width();
    }
}

} // namespace
} // namespace arkelo
