#include "PictureFixtures.h"

#include "core/import/ExifOrientation.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using T = QImageIOHandler::Transformation;

TEST(ExifOrientation, EachTagValueInEitherByteOrderAsQtReadsAJpegs)
{
    const QImageIOHandler::Transformations expected[] = {
        T::TransformationNone,    T::TransformationMirror,        T::TransformationRotate180,
        T::TransformationFlip,    T::TransformationFlipAndRotate90, T::TransformationRotate90,
        T::TransformationMirrorAndRotate90, T::TransformationRotate270};
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (bool bigEndian : {true, false}) {
            const QByteArray exif = test::ExifWithOrientation(orientation, bigEndian);
            EXPECT_EQ(ExifOrientation(exif), expected[orientation - 1]) << orientation << bigEndian;
            // Without the mark, as some containers keep it.
            EXPECT_EQ(ExifOrientation(exif.mid(6)), expected[orientation - 1]) << orientation << bigEndian;
        }
    }
}

TEST(ExifOrientation, AnythingMalformedIsNoOrientation)
{
    const QByteArray turned = test::ExifWithOrientation(6, false);
    const int entry = 6 + 10;  // the mark, the header and the entry count
    QByteArray longType = turned;
    longType[entry + 2] = 4;
    QByteArray otherTag = turned;
    otherTag[entry] = 0x13;
    QByteArray farDirectory = turned;
    farDirectory[6 + 4] = char(0xf0);
    // The loop runs into the end of the block, looking for the tag.
    QByteArray manyEntries = otherTag;
    manyEntries[6 + 8] = char(0xff);
    manyEntries[6 + 9] = char(0xff);
    const struct {
        const char *name;
        QByteArray exif;
    } cases[] = {
        {"empty", {}},
        {"no TIFF header", QByteArray("Exif\0\0XX*\0", 10)},
        {"cut in the entry", turned.left(entry + 9)},
        {"a LONG value", longType},
        {"another tag", otherTag},
        {"a directory past the end", farDirectory},
        {"more entries than bytes", manyEntries},
        {"a value of 9", test::ExifWithOrientation(9, true)},
        {"a value of 0", test::ExifWithOrientation(0, false)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExifOrientation(c.exif), T::TransformationNone) << c.name;
    // The table's cases differ from a good block only where they say.
    EXPECT_EQ(ExifOrientation(turned), T::TransformationRotate90);
}

} // namespace
} // namespace arkelo
