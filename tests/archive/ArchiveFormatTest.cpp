/*
 * Pins the byte layout of the archive header and of a node record, so that a change to the
 * serializers that moves a field fails here. Each layout test fills a structure, serializes it and
 * reads the raw bytes back with the fixture readers, which share no code with the serializers. A
 * parse of the same bytes then closes the round trip. The last test states the initial bytes of
 * new records as offset, width and value, and expects zero everywhere else.
 */
#include "ArchiveFixtures.h"

#include "core/archive/ArchiveFormat.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace arkelo {
namespace {

using test::ReadI32;
using test::ReadI64;
using test::ReadU16;

// The span has a fixed extent, so the buffer must hold exactly FileInfoSize bytes.
std::vector<uint8_t> serialize(const TFileInfo &info)
{
    std::vector<uint8_t> bytes(FileInfoSize);
    SerializeFileInfo(info, std::span<uint8_t, FileInfoSize>(bytes.data(), FileInfoSize));
    return bytes;
}

// Checks the half-open range from `from` up to but not including `to`, so neighbouring ranges can
// share a boundary offset.
bool allZero(const std::vector<uint8_t> &bytes, size_t from, size_t to)
{
    return std::all_of(bytes.begin() + static_cast<ptrdiff_t>(from), bytes.begin() + static_cast<ptrdiff_t>(to), [](uint8_t b) { return b == 0; });
}

TEST(ArchiveFormat, HeaderFieldsLandAtTheirOffsets)
{
    std::array<char16_t, 32> digest{};
    for (int i = 0; i < 32; ++i)
        digest[i] = static_cast<char16_t>(u"0123456789ABCDEF"[i % 16]);
    // Filled with 0xAA so that the zero checks below prove the serializer writes the gaps itself
    // rather than leaving them as they were.
    std::vector<uint8_t> bytes(ArchiveHeaderSize, 0xAA);
    SerializeHeader(NewArchiveHeader(digest), std::span<uint8_t, ArchiveHeaderSize>(bytes.data(), ArchiveHeaderSize));

    const std::vector<uint8_t> signature = {0x3C, 0x7A, 0x5B, 0x2E, 0xF0, 0x93, 0x8B, 0x6D, 0xD5, 0x9E, 0xA3, 0x7C, 0x4B, 0xF0, 0x98, 0x2E};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes.begin()));
    EXPECT_EQ(ReadI64(bytes, 16), 0);
    EXPECT_EQ(ReadI64(bytes, 24), 272);
    // The payload starts behind a table of full size: 272 header bytes + 20000 records * 680 bytes
    // = 13600272.
    EXPECT_EQ(ReadI64(bytes, 32), 13600272);
    EXPECT_TRUE(allZero(bytes, 40, 56));
    EXPECT_EQ(ReadI64(bytes, 56), 1000);
    EXPECT_TRUE(allZero(bytes, 64, 82));
    // The digest takes 32 * 2 = 64 bytes, from offset 82 up to 146, where the zero tail begins.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(ReadU16(bytes, 82 + 2 * i), digest[i]) << i;
    EXPECT_TRUE(allZero(bytes, 146, 272));

    const TArchiveHeader back = ParseHeader(std::span<const uint8_t, ArchiveHeaderSize>(bytes.data(), ArchiveHeaderSize));
    EXPECT_EQ(back.DataStartPosition, 13600272);
    EXPECT_EQ(back.PasswordDigest[31], digest[31]);
}

TEST(ArchiveFormat, RecordFieldsLandAtTheirOffsets)
{
    TFileInfo info{};
    // Four different bytes, so a swapped byte order cannot read back as the same value.
    info.Level = 0x01020304;
    info.ImageIndex = 6;
    info.LargeIndex = -2;
    info.SmallIndex = 7;
    info.Duration = 0x1122334455667788;
    info.FilePostion = 13600272;
    info.FileSize = 1048561;
    info.FileEncryptSize = 1048576;
    info.ThumbPostion = -5;
    info.ThumbSize = 100;
    info.ThumbEncryptSize = 120;
    info.VideoPhotoPostion = 0x0A0B0C0D0E0F;
    info.VideoPhotoSize = 300;
    info.VideoPhotoEncryptSize = 312;
    info.ImageWidth = 640;
    info.ImageHeight = 480;
    info.FileCRC32 = 0xCBF43926;
    info.TextLen = 536;
    info.Reserve1 = 1;
    info.Reserve4 = 4;
    // The first and last bytes of Text mark its extent: 128 + 549 = 677, leaving two zero bytes
    // before the record ends at 680.
    info.Text[0] = 0x5A;
    info.Text[549] = 0xA5;
    const std::vector<uint8_t> bytes = serialize(info);

    EXPECT_EQ(ReadI32(bytes, 0), 0x01020304);
    EXPECT_EQ(bytes[0], 0x04);  // little-endian on any host
    EXPECT_EQ(ReadI32(bytes, 4), 6);
    EXPECT_EQ(ReadI32(bytes, 8), -2);
    EXPECT_EQ(ReadI32(bytes, 12), 7);
    EXPECT_EQ(ReadI64(bytes, 16), 0x1122334455667788);
    EXPECT_EQ(ReadI64(bytes, 24), 13600272);
    EXPECT_EQ(ReadI64(bytes, 32), 1048561);
    EXPECT_EQ(ReadI64(bytes, 40), 1048576);
    EXPECT_EQ(ReadI64(bytes, 48), -5);
    EXPECT_EQ(ReadI32(bytes, 56), 100);
    EXPECT_EQ(ReadI32(bytes, 60), 120);
    EXPECT_EQ(ReadI64(bytes, 64), 0x0A0B0C0D0E0F);
    EXPECT_EQ(ReadI32(bytes, 72), 300);
    EXPECT_EQ(ReadI32(bytes, 76), 312);
    EXPECT_EQ(ReadI32(bytes, 80), 640);
    EXPECT_EQ(ReadI32(bytes, 84), 480);
    // The value has its top bit set and reads as a negative int32_t, hence the cast before
    // comparing.
    EXPECT_EQ(static_cast<uint32_t>(ReadI32(bytes, 88)), 0xCBF43926u);
    EXPECT_EQ(ReadU16(bytes, 92), 536);
    // TextLen ends at 94 and the next field starts at 96; the two bytes between must be written as
    // zero.
    EXPECT_EQ(bytes[94], 0);
    EXPECT_EQ(bytes[95], 0);
    EXPECT_EQ(ReadI64(bytes, 96), 1);
    EXPECT_EQ(ReadI64(bytes, 120), 4);
    EXPECT_EQ(bytes[128], 0x5A);
    EXPECT_EQ(bytes[677], 0xA5);
    EXPECT_EQ(bytes[678], 0);
    EXPECT_EQ(bytes[679], 0);

    const TFileInfo back = ParseFileInfo(std::span<const uint8_t, FileInfoSize>(bytes.data(), FileInfoSize));
    // Comparing serialized bytes covers the whole record, including fields the parser might drop
    // that have no check of their own above.
    EXPECT_EQ(serialize(back), bytes);
}

// Expected record bytes as the format tables give them: offset ranges and their values.
struct FieldValue {
    size_t offset;
    // Either 8 or 4; any width other than 8 is read as four bytes.
    int width;
    int64_t value;
};

// Checks the listed fields, then requires zero in each byte that no field covers. A caller
// therefore lists just the nonzero fields, and an unexpected value in an unlisted one still fails
// with its offset.
void expectFields(const std::vector<uint8_t> &bytes, const std::vector<FieldValue> &fields)
{
    std::vector<bool> covered(bytes.size());
    for (const FieldValue &f : fields) {
        const int64_t stored = f.width == 8 ? ReadI64(bytes, f.offset) : ReadI32(bytes, f.offset);
        EXPECT_EQ(stored, f.value) << "offset " << f.offset;
        for (int i = 0; i < f.width; ++i)
            covered[f.offset + static_cast<size_t>(i)] = true;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!covered[i]) {
            EXPECT_EQ(bytes[i], 0) << "offset " << i;
        }
    }
}

// A -1 at offset 88 is the checksum field read as signed, so its stored bytes are all 0xFF. Level
// is zero in each of these records and so is missing from the lists.
TEST(ArchiveFormat, NewRecordsCarryTheirInitialValues)
{
    // Root: Level 0, kind 0, LargeIndex/SmallIndex -1, Duration 0, FilePostion..ImageHeight -1.
    expectFields(serialize(NewRootRecord()),
                 {{8, 4, -1}, {12, 4, -1}, {24, 8, -1}, {32, 8, -1}, {40, 8, -1}, {48, 8, -1}, {56, 4, -1}, {60, 4, -1},
                  {64, 8, -1}, {72, 4, -1}, {76, 4, -1}, {80, 4, -1}, {84, 4, -1}, {88, 4, -1}});
    // Folder: kind 1, Duration -1 too.
    expectFields(serialize(NewFolderRecord()),
                 {{4, 4, 1}, {8, 4, -1}, {12, 4, -1}, {16, 8, -1}, {24, 8, -1}, {32, 8, -1}, {40, 8, -1}, {48, 8, -1},
                  {56, 4, -1}, {60, 4, -1}, {64, 8, -1}, {72, 4, -1}, {76, 4, -1}, {80, 4, -1}, {84, 4, -1}, {88, 4, -1}});
    // Item before import: thumbnail fields and Duration 0, video picture and size -1.
    expectFields(serialize(NewItemRecord(ItemKind::Text)),
                 {{4, 4, 5}, {8, 4, -1}, {12, 4, -1}, {64, 8, -1}, {72, 4, -1}, {76, 4, -1}, {80, 4, -1}, {84, 4, -1}, {88, 4, -1}});
}

} // namespace
} // namespace arkelo
