/*
 * Reads items of an archive through ItemContentReader and compares the answers with the known
 * plaintext. The suite builds one archive and keeps the records of its items, and each test opens
 * its own reader on one of them. Most reads go through expectRead(), which seeks, reads, and
 * checks the bytes, the count and the new position. The tests leave the shared archive as it is
 * and work on copies when they need damage.
 */
#include "ArchiveFixtures.h"

#include "core/archive/ArchiveFile.h"
#include "core/import/ImportBatch.h"
#include "core/archive/ItemContentReader.h"
#include "core/crypto/UnitCrc32.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

const QString Password = QString::fromUtf16(test::TestPassword);

// The i / 256 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256 is
// 1. A read from the wrong place therefore shows up even when it is off by a multiple of 256.
std::vector<uint8_t> counting(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

// One archive with items of 1000, 100 and 0 bytes, shared by the tests below.
class ItemContentReaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new test::TempDir;
        ArchiveTree tree;
        ASSERT_TRUE(CreateArchive(MakeArchiveRef(archive(), Password), tree).ok());
        ImportBatch batch(tree, MakeArchiveRef(archive(), Password));
        ASSERT_TRUE(batch.begin().ok());
        // The order sets the indexes in s_items: 0 is the item of 1000 bytes, 1 that of 100 and 2
        // the empty one.
        for (size_t size : {1000, 100, 0}) {
            const QString path = s_dir->path(QStringLiteral("item%1").arg(size));
            WriteFileBytes(path, counting(size));
            ASSERT_TRUE(batch.addFile(tree.root(), path).ok());
        }
        ASSERT_TRUE(batch.commit().ok());
        // The records are copied because the tree ends with this function.
        for (int i = 0; i < 3; ++i)
            s_items[i] = tree.root()->child(i)->info();
    }
    static void TearDownTestSuite() { delete s_dir; }

    static QString archive() { return s_dir->path(QStringLiteral("r.lkbx")); }

    // Reads `count` at `position` and checks the answer against the plaintext.
    static void expectRead(ItemContentReader &reader, int64_t position, int32_t count, int32_t answer)
    {
        const std::vector<uint8_t> plain = counting(static_cast<size_t>(reader.size()));
        ASSERT_EQ(reader.seek(position, SeekOrigin::Beginning), position);
        // One byte longer than asked and filled with 0xEE, so there is a guard byte to check even
        // when the count is zero or negative.
        std::vector<uint8_t> buffer(static_cast<size_t>(std::max(count, 0)) + 1, 0xEE);
        EXPECT_EQ(reader.read(buffer.data(), count), answer) << position << " " << count;
        for (int32_t i = 0; i < answer; ++i)
            ASSERT_EQ(buffer[static_cast<size_t>(i)], plain[static_cast<size_t>(position + i)]) << position << "+" << i;
        EXPECT_EQ(buffer[static_cast<size_t>(std::max(answer, 0))], 0xEE);  // nothing written past the answer
        EXPECT_EQ(reader.position(), position + std::max(answer, 0));
    }

    static inline test::TempDir *s_dir = nullptr;
    static inline TFileInfo s_items[3] = {};
};

TEST_F(ItemContentReaderTest, ReadsGiveWhatIsLeftThenZeroAtTheEnd)
{
    // One reader serves all the reads, so each starts from whatever state the one before left
    // behind.
    ItemContentReader reader;
    ASSERT_TRUE(reader.open(MakeArchiveRef(archive(), Password), s_items[0]).ok());
    expectRead(reader, 5, 10, 10);     // inside one block
    expectRead(reader, 10, 10, 10);    // across a block boundary
    expectRead(reader, 20, 12, 12);
    expectRead(reader, 990, 100, 10);  // the last 10 bytes
    expectRead(reader, 0, 1000, 1000);
    expectRead(reader, 1000, 10, 0);   // at the end
    expectRead(reader, 5000, 10, 0);   // past the end
    expectRead(reader, 7, 0, 0);       // nothing asked
    expectRead(reader, 7, -5, 0);
    // 37 shares no factor with the block size of 16, so the 28 positions reach every offset within
    // a block.
    for (int64_t p = 0; p < 1000; p += 37)  // every alignment, one byte at a time too
        expectRead(reader, p, 1, 1);
}

// The CRC-32 of a playback that read everything, however it jumped about, and none while a
// byte was never read: reads are (position, count) in the order made.
TEST_F(ItemContentReaderTest, ReadsThatCoverTheContentKnowItsCrc)
{
    const std::vector<uint8_t> plain = counting(1000);
    const uint32_t whole = Crc32(plain.data(), static_cast<int64_t>(plain.size()));
    // In the overlap case, the read of 100 to 600 brings only bytes 400 to 599 as new, and the
    // rest must not be summed twice. The unknown cases each miss a single byte: 400, 600, 999 and
    // 0.
    const struct {
        const char *what;
        std::vector<std::pair<int64_t, int32_t>> reads;
        bool known;
    } cases[] = {
        {"in order", {{0, 300}, {300, 300}, {600, 400}}, true},
        {"the end first, as a container's index", {{900, 100}, {0, 500}, {500, 500}}, true},
        {"a part read again, across the summed end", {{0, 400}, {100, 500}, {600, 400}}, true},
        {"seeks that skip nothing", {{0, 10}, {500, 20}, {10, 990}}, true},
        {"the index at the end first, never read again", {{900, 100}, {0, 900}}, true},
        {"runs ahead joined in turn", {{700, 100}, {800, 200}, {300, 400}, {0, 300}}, true},
        {"a run ahead read again in its middle", {{600, 400}, {700, 50}, {0, 600}}, true},
        {"a region never read", {{0, 400}, {401, 599}}, false},
        {"a region never read between runs ahead", {{500, 100}, {601, 399}, {0, 500}}, false},
        {"short of the end", {{0, 999}}, false},
        {"nothing from the start", {{1, 999}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ItemContentReader reader;
        ASSERT_TRUE(reader.open(MakeArchiveRef(archive(), Password), s_items[0]).ok());
        for (const auto &[position, count] : c.reads)
            expectRead(reader, position, count, count);
        // The CRC is asked for after closing, so close() must not discard it.
        reader.close();
        EXPECT_EQ(reader.contentCrc(), c.known ? std::optional<uint32_t>(whole) : std::nullopt);
    }
}

TEST_F(ItemContentReaderTest, SmallAndEmptyItems)
{
    ItemContentReader reader;
    ASSERT_TRUE(reader.open(MakeArchiveRef(archive(), Password), s_items[1]).ok());
    std::vector<uint8_t> buffer(32768);
    EXPECT_EQ(reader.read(buffer.data(), 32768), 100);
    EXPECT_EQ(reader.read(buffer.data(), 32768), 0);

    // Opened again without a close() in between: the reader has to switch to the new item and
    // start at its beginning.
    ASSERT_TRUE(reader.open(MakeArchiveRef(archive(), Password), s_items[2]).ok());
    EXPECT_EQ(reader.read(buffer.data(), 10), 0);
}

TEST_F(ItemContentReaderTest, SeeksAnswerTheSizeQuery)
{
    // Seeking past the end is allowed: 990 plus 20 gives 1010 in an item of 1000 bytes. Going back
    // 2000 from there would give -990, and the size plus INT64_MAX does not fit in 64 bits. Both
    // are refused, and the position stays at 1010.
    ItemContentReader reader;
    ASSERT_TRUE(reader.open(MakeArchiveRef(archive(), Password), s_items[0]).ok());
    EXPECT_EQ(reader.seek(300, SeekOrigin::Beginning), 300);
    EXPECT_EQ(reader.seek(0, SeekOrigin::Current), 300);
    EXPECT_EQ(reader.seek(0, SeekOrigin::End), 1000);
    EXPECT_EQ(reader.seek(300, SeekOrigin::Beginning), 300);
    EXPECT_EQ(reader.seek(-10, SeekOrigin::End), 990);
    EXPECT_EQ(reader.seek(20, SeekOrigin::Current), 1010);
    EXPECT_EQ(reader.seek(-2000, SeekOrigin::Current), -1);  // before the start: refused
    EXPECT_EQ(reader.seek(INT64_MAX, SeekOrigin::End), -1);  // beyond the range: refused
    EXPECT_EQ(reader.position(), 1010);

    // A closed reader answers -1, which a caller can tell apart from the 0 that marks the end of
    // the content.
    reader.close();
    char byte;
    EXPECT_EQ(reader.read(&byte, 1), -1);
    EXPECT_EQ(reader.seek(0, SeekOrigin::Beginning), -1);
}

TEST_F(ItemContentReaderTest, TruncatedArchiveEndsTheStreamAtTheLastWholeBlock)
{
    std::vector<uint8_t> bytes = ReadFileBytes(archive());
    const int64_t regionStart = s_items[0].FilePostion;
    // The record still promises 1000 bytes, so opening succeeds and the cut only shows when
    // reading. Of the 107 bytes left, 6 blocks of 16 make 96 readable ones, and the remaining 11
    // cannot be decrypted.
    bytes.resize(static_cast<size_t>(regionStart + 100 + 7));  // 6 whole blocks and a piece
    const QString cut = s_dir->path(QStringLiteral("cut.lkbx"));
    WriteFileBytes(cut, bytes);

    ItemContentReader reader;
    ASSERT_TRUE(reader.open(MakeArchiveRef(cut, Password), s_items[0]).ok());
    expectRead(reader, 90, 100, 6);  // up to byte 96
    expectRead(reader, 96, 100, 0);
    expectRead(reader, 0, 1000, 96);
}

TEST_F(ItemContentReaderTest, DamagedRecordIsNotOpened)
{
    TFileInfo info = s_items[0];
    // 1001 is not a whole number of 16-byte blocks, as 62 blocks make 992 and 63 make 1008. The
    // change is made to a copy, so the shared record stays intact.
    info.FileEncryptSize = 1001;
    ItemContentReader reader;
    EXPECT_EQ(reader.open(MakeArchiveRef(archive(), Password), info).code, ArchiveErrorCode::DamagedRecord);
    EXPECT_FALSE(reader.isOpen());
    char byte;
    EXPECT_EQ(reader.read(&byte, 1), -1);
}

} // namespace
} // namespace arkelo
