// The packed form of the bytes a journal saves: exact both ways, small for records, and
// refused when damaged rather than read past its ends.

#include "TestData.h"

#include "core/archive/JournalPacking.h"

#include <gtest/gtest.h>

#include <cstring>

namespace arkelo {
namespace {

// The same 680-byte stride that the node table tests use between record slots.
constexpr size_t Record = 680;

// Starts from an empty vector, so the size measured by the tests is that of this one packing
// alone.
std::vector<uint8_t> pack(const std::vector<uint8_t> &bytes, size_t recordSize)
{
    std::vector<uint8_t> packed;
    PackJournalBytes(bytes, recordSize, packed);
    return packed;
}

// Records shaped like a node table's: the same kind and level, sizes that differ, a random
// name and zeros behind it.
std::vector<uint8_t> tableLike(size_t records)
{
    std::vector<uint8_t> bytes(records * Record, 0);
    const std::vector<uint8_t> names = test::RandomBytes(records * 72, 11);
    for (size_t i = 0; i < records; ++i) {
        uint8_t *record = bytes.data() + i * Record;
        record[0] = 3;
        record[4] = 2;
        std::memset(record + 8, 0xFF, 16);
        // The sizes run from 1000 in steps of 37, so neighbouring records differ only in the low
        // bytes of this field and the rest can be taken from the record before.
        const uint64_t size = 1000 + i * 37;
        std::memcpy(record + 48, &size, sizeof size);
        std::memcpy(record + 136, names.data() + i * 72, 72);
    }
    return bytes;
}

TEST(JournalPacking, PuttingBackGivesTheBytesAndRecordsTakeLittleRoom)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        size_t recordSize;
        size_t mostPacked;  // bytes the packed form may take
    };
    std::vector<uint8_t> zeroRuns = test::RandomBytes(1u << 16, 3);
    // Zero runs either side of the lengths where a token grows a byte, and a longer one.
    size_t at = 8;
    // Every run and every gap is a multiple of 8, so each run starts and ends on an 8-byte
    // boundary. The 8 random bytes left between two runs keep them from joining into one.
    for (const size_t run : {56, 64, 312, 320, 1 << 12}) {
        std::fill_n(zeroRuns.begin() + static_cast<ptrdiff_t>(at), run, 0);
        at += run + 8;
    }
    std::vector<uint8_t> sameRecords(100 * Record);
    const std::vector<uint8_t> one = test::RandomBytes(Record, 5);
    for (size_t i = 0; i < 100; ++i)
        std::memcpy(sameRecords.data() + i * Record, one.data(), Record);

    // The bounds are part of the test. Random bytes may grow by 6 at most, 512 table records must
    // shrink to a quarter, and 100 equal records may take one record plus 16 bytes.
    const Case cases[] = {
        {"nothing", {}, Record, 0},
        {"random bytes, no records", test::RandomBytes(5003, 1), 0, 5003 + 6},
        {"a megabyte of zeros", std::vector<uint8_t>(1u << 20), Record, 16},
        {"zero runs at token lengths", zeroRuns, 0, zeroRuns.size()},
        {"table records", tableLike(512), Record, 512 * Record / 4},
        {"the same record repeated", sameRecords, Record, Record + 16},
        {"records of a size not in words", tableLike(40), 12, 40 * Record},
        {"a tail shorter than a word", std::vector<uint8_t>(1003, 0x41), 8, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> packed = pack(c.bytes, c.recordSize);
        EXPECT_LE(packed.size(), c.mostPacked);
        // The filler 0xEE makes a byte that unpacking skipped show up as a difference.
        std::vector<uint8_t> back(c.bytes.size(), 0xEE);
        ASSERT_TRUE(UnpackJournalBytes(packed, c.recordSize, back));
        EXPECT_TRUE(back == c.bytes);
    }
}

TEST(JournalPacking, LengthsReadAsTheFormatSays)
{
    // The zero count is also the output length, since unpacking succeeds only when the tokens fill
    // the output exactly.
    struct Case {
        std::vector<uint8_t> packed;
        size_t zeros;
    };
    // The low six bits hold the length less one up to 61. At 62 one more byte is added to 63, and
    // at 63 four bytes, lowest first, are added to 319: 01 01 00 00 is 257, which gives 576 zeros.
    const Case cases[] = {
        {{0x40}, 1},
        {{0x40 | 61}, 62},
        {{0x40 | 62, 0}, 63},
        {{0x40 | 62, 255}, 318},
        {{0x40 | 63, 0, 0, 0, 0}, 319},
        {{0x40 | 63, 0x01, 0x01, 0, 0}, 319 + 257},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zeros);
        std::vector<uint8_t> out(c.zeros, 0xEE);
        ASSERT_TRUE(UnpackJournalBytes(c.packed, 0, out));
        EXPECT_EQ(std::count(out.begin(), out.end(), 0), static_cast<ptrdiff_t>(c.zeros));
    }
}

TEST(JournalPacking, DamagedTokensAreRefused)
{
    struct Case {
        const char *name;
        std::vector<uint8_t> packed;
        size_t recordSize;
        size_t length;
    };
    // The top two bits choose literal bytes, zeros or a repeat of the record before. So 0x05 asks
    // for six literals where two follow, 0x40 | 9 asks for ten zeros where eight fit, and a repeat
    // at offset 0 has nothing before it to copy.
    const Case cases[] = {
        {"literal bytes missing", {0x05, 1, 2}, 0, 6},
        {"a run past the end", {0x40 | 9}, 0, 8},
        {"a repeat before a whole record", {0x80 | 7}, 8, 8},
        {"a repeat without a record size", {0x07, 1, 2, 3, 4, 5, 6, 7, 8, 0x80 | 7}, 0, 16},
        {"an unknown token", {0xC0}, 0, 1},
        {"a length byte missing", {0x40 | 62}, 0, 100},
        {"length bytes cut short", {0x40 | 63, 1, 2}, 0, 1000},
        {"the largest length", {0x40 | 63, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 8},
        {"fewer bytes than the entry", {0x40 | 3}, 0, 8},
        {"bytes left over", {0x40 | 7, 0x40}, 0, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out(c.length);
        EXPECT_FALSE(UnpackJournalBytes(c.packed, c.recordSize, out));
    }
}

} // namespace
} // namespace arkelo
