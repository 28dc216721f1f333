/*
 * Runs HEIC, AVIF and WebP pictures through ImportPhoto and DecodeStoredPhoto, with the same
 * checks for each entry of the Makers table. An entry encodes a picture of four coloured quarters,
 * and the order in which the quarters are seen afterwards tells whether it was turned or mirrored
 * correctly. Without a maximum the file's bytes are stored as they came; with one that they
 * exceed, a JPEG or PNG is stored instead. Damaged files are tried last.
 */
#include "ModernPictureFixtures.h"
#include "PictureFixtures.h"

#include "core/import/PhotoDecode.h"
#include "core/import/PhotoImport.h"

#include <gtest/gtest.h>

#include <functional>

namespace arkelo {
namespace {

using test::ContentFormat;
using test::Decoded;
using test::QuadrantColours;

// Quarters that are see-through in part, for the formats that keep alpha.
QImage TranslucentQuadrants(int width, int height)
{
    QImage image = test::Quadrants(width, height).convertToFormat(QImage::Format_ARGB32);
    // Keeps the three colour bytes and sets alpha to 0xc0, that is 192 of 255 or about three
    // quarters opaque.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (image.pixel(x, y) & 0xffffff) | 0xc0000000);
    return image;
}

// One way of making a test file. The alpha flag chooses both the source picture and the format
// expected of the thumbnail and the scaled copy: PNG where alpha is kept, otherwise JPEG, which
// has none.
struct Maker {
    const char *name;
    std::function<QByteArray(const QImage &, int orientation)> encode;
    bool alpha;  // what the file keeps, so what its pictures are made as
};

// Orientation 1 is upright. The WebP entries pass 0 in its place, while the HEIF ones pass the
// number on unchanged.
const Maker Makers[] = {
    {"heic", [](const QImage &image, int o) { return test::EncodedHeif(image, test::HeifCodec::Hevc, o); }, false},
    {"avif", [](const QImage &image, int o) { return test::EncodedHeif(image, test::HeifCodec::Av1, o); }, false},
    {"webp", [](const QImage &image, int o) { return test::EncodedWebp(image, false, o == 1 ? 0 : o); }, false},
    {"webp lossless with alpha", [](const QImage &image, int o) { return test::EncodedWebp(image, true, o == 1 ? 0 : o); }, true},
};

QImage Source(const Maker &maker, int width, int height)
{
    return maker.alpha ? TranslucentQuadrants(width, height) : test::Quadrants(width, height);
}

TEST(ModernPhoto, KeptAtItsSizeOrScaledWithPicturesEveryReaderDecodes)
{
    for (const Maker &maker : Makers) {
        SCOPED_TRACE(maker.name);
        const QByteArray bytes = maker.encode(Source(maker, 320, 240), 1);
        ASSERT_FALSE(bytes.isEmpty()) << "this libheif or libwebp cannot make the fixture";
        const QByteArray madeAs = maker.alpha ? "png" : "jpeg";

        // An empty maximum sets no limit, so the stored bytes must be exactly those of the file.
        const auto kept = ImportPhoto(bytes, {});
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->stored, bytes);
        EXPECT_EQ(kept->size, QSize(320, 240));
        EXPECT_EQ(ContentFormat(kept->thumbnail), madeAs);
        EXPECT_EQ(Decoded(kept->thumbnail).size(), QSize(64, 48));
        EXPECT_EQ(QuadrantColours(Decoded(kept->thumbnail)), "RGBW");
        EXPECT_EQ(Decoded(kept->thumbnail).hasAlphaChannel(), maker.alpha);
        // What the viewer and the photo panel decode.
        const QImage shown = DecodeStoredPhoto(kept->stored);
        EXPECT_EQ(shown.size(), QSize(320, 240));
        EXPECT_EQ(QuadrantColours(shown), "RGBW");

        const auto scaled = ImportPhoto(bytes, {100, 100});
        ASSERT_TRUE(scaled);
        // 320 x 240 within 100 x 100 is limited by its width: 240 x 100 / 320 = 75.
        EXPECT_EQ(scaled->size, QSize(100, 75));
        EXPECT_EQ(ContentFormat(scaled->stored), madeAs);
        EXPECT_EQ(Decoded(scaled->stored).size(), QSize(100, 75));
        EXPECT_EQ(QuadrantColours(Decoded(scaled->stored)), "RGBW");
        EXPECT_EQ(ContentFormat(scaled->thumbnail), madeAs);
        EXPECT_EQ(Decoded(scaled->thumbnail).size(), QSize(64, 48));
    }
}

TEST(ModernPhoto, OrientationIsAppliedBeforeSizingAndWhenShown)
{
    // Where the raw top-left, top-right, bottom-left and bottom-right quarters (R, G, B, W) are
    // seen under each EXIF orientation; HEIF asks for the same through its own boxes.
    const char *seen[] = {"RGBW", "GRWB", "WBGR", "BWRG", "RBGW", "BRWG", "WGBR", "GWRB"};
    for (const Maker &maker : Makers) {
        for (int orientation = 1; orientation <= 8; ++orientation) {
            SCOPED_TRACE(std::string(maker.name) + " " + std::to_string(orientation));
            // Orientations 5 to 8 include a quarter turn, which swaps width and height: 160 x 120
            // is seen as 120 x 160.
            const bool turned = orientation >= 5;
            const QByteArray bytes = maker.encode(Source(maker, 160, 120), orientation);
            ASSERT_FALSE(bytes.isEmpty());
            const QSize upright = turned ? QSize(120, 160) : QSize(160, 120);

            const auto kept = ImportPhoto(bytes, {});
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->size, upright);
            EXPECT_EQ(QuadrantColours(Decoded(kept->thumbnail)), seen[orientation - 1]);
            // The stored bytes are still the file's own, with the turn only asked for, so this
            // decode has to apply it each time the photo is shown.
            const QImage shown = DecodeStoredPhoto(kept->stored);
            EXPECT_EQ(shown.size(), upright);
            EXPECT_EQ(QuadrantColours(shown), seen[orientation - 1]);

            const auto scaled = ImportPhoto(bytes, {80, 80});
            ASSERT_TRUE(scaled);
            // Upright 120 x 160 within 80 x 80 is limited by its height and gives 60 x 80; the
            // unturned picture gives 80 x 60.
            EXPECT_EQ(scaled->size, turned ? QSize(60, 80) : QSize(80, 60));
            EXPECT_EQ(QuadrantColours(Decoded(scaled->stored)), seen[orientation - 1]);
        }
    }
}

TEST(ModernPhoto, ACutOrDamagedFileIsNoPhotoAndNothingIsShown)
{
    for (const Maker &maker : Makers) {
        SCOPED_TRACE(maker.name);
        const QByteArray bytes = maker.encode(Source(maker, 160, 120), 1);
        ASSERT_FALSE(bytes.isEmpty());
        // The first half stays intact, so the headers at the start can still be read and the
        // damage is met later, in the decoding.
        QByteArray scrambled = bytes;
        for (qsizetype i = scrambled.size() / 2; i < scrambled.size(); ++i)
            scrambled[i] = char(i * 37);
        for (const QByteArray &broken : {bytes.left(bytes.size() / 2), bytes.left(40), scrambled}) {
            const auto photo = ImportPhoto(broken, {});
            const QImage shown = DecodeStoredPhoto(broken);
            // A decoder may make something of a damaged file; it is never a picture of another size.
            if (photo) {
                // Reached only if the import took the file; a refusal is just as acceptable here.
                EXPECT_EQ(photo->size, QSize(160, 120));
            }
            if (!shown.isNull()) {
                EXPECT_EQ(shown.size(), QSize(160, 120));
            }
        }
        // Forty bytes are too few for any picture, so here both calls must refuse, where the loop
        // above allows either outcome.
        EXPECT_TRUE(DecodeStoredPhoto(bytes.left(40)).isNull());
        EXPECT_FALSE(ImportPhoto(bytes.left(40), {}));
    }
}

} // namespace
} // namespace arkelo
