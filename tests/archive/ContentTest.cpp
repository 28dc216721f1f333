/*
 * Runs file contents through a real archive on disk: an import batch encrypts and appends them,
 * the node table is loaded again, and the readers decrypt them to memory or to a file. Each test
 * starts with a fresh, empty archive in its own temporary directory and shares the tree that
 * describes it. Stored regions are compared with bytes computed separately by the crypto layer, so
 * an error made alike in writing and reading still shows. The other tests cover what must not
 * change: the archive after an abandoned batch, and output files after a cancelled or refused
 * extraction.
 */
#include "ArchiveFixtures.h"
#include "TestData.h"

#include "core/archive/ArchiveFile.h"
#include "core/import/ImportBatch.h"
#include "core/archive/ItemContent.h"
#include "core/archive/NodeTable.h"
#include "core/crypto/KeyRules.h"
#include "core/crypto/UnitCrc32.h"
#include "core/export/ItemToDisk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <limits>

namespace arkelo {
namespace {

using test::RandomBytes;
using test::ReadFileBytes;
using test::WriteFileBytes;

const QString Password = QString::fromUtf16(test::TestPassword);

// The region as the format defines it, computed by the crypto layer's stream cipher.
std::vector<uint8_t> expectedRegion(const std::vector<uint8_t> &plain)
{
    // An empty file has no region at all, not even a padding block.
    if (plain.empty())
        return {};
    MemoryStream source(plain), region;
    EncryptStreamEcb(source, 0, MakeContentKey(Password.toStdU16String()), region);
    return region.bytes();
}

// The archive file and m_tree describe the same state after SetUp. A test that adds nodes straight
// to m_tree changes only memory until something saves the table.
class ContentTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running against a missing archive.
    void SetUp() override { ASSERT_TRUE(CreateArchive(MakeArchiveRef(archive(), Password), m_tree).ok()); }

    QString archive() const { return m_dir.path(QStringLiteral("a.lkbx")); }

    // Writes a file to import and returns its full path; the name may include a subfolder, which
    // the tests create first.
    QString source(const QString &name, const std::vector<uint8_t> &bytes) const
    {
        const QString path = m_dir.path(name);
        WriteFileBytes(path, bytes);
        return path;
    }

    test::TempDir m_dir;
    ArchiveTree m_tree;
};

TEST_F(ContentTest, RegionsAreAppendedAsTheFormatSays)
{
    // Sizes around the 16-byte rounding: 1048560 is an exact multiple and is stored without extra
    // padding, one byte more grows to 1048576, and 100 becomes 112. Zero gives an empty region.
    const size_t sizes[] = {0, 1048560, 1048561, 100};
    std::vector<std::vector<uint8_t>> contents;
    {
        // The inner scope ends the batch before the archive is read back, so the checks see only
        // what it left on disk.
        ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
        ASSERT_TRUE(batch.begin().ok());
        for (size_t i = 0; i < std::size(sizes); ++i) {
            contents.push_back(RandomBytes(sizes[i], static_cast<uint32_t>(i)));
            const QString path = source(QStringLiteral("f%1.bin").arg(i), contents.back());
            ASSERT_TRUE(batch.addFile(m_tree.root(), path).ok());
        }
        ASSERT_TRUE(batch.commit().ok());
    }

    const std::vector<uint8_t> file = ReadFileBytes(archive());
    // A second tree, filled from the file alone, so the checks don't rely on what the batch put in
    // m_tree.
    ArchiveTree loaded;
    ASSERT_TRUE(LoadNodeTable(loaded, MakeArchiveRef(archive(), Password)).ok());
    ASSERT_EQ(loaded.root()->childCount(), 4);
    // Regions follow each other without gaps. The empty file and the next one both start at
    // 13600272, the third at 14648832, the last at 15697408, and the archive ends at 15697520.
    int64_t position = DataStartPosition;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const TFileInfo &info = loaded.root()->child(static_cast<int>(i))->info();
        const std::vector<uint8_t> region = expectedRegion(contents[i]);
        EXPECT_EQ(info.ImageIndex, 6);
        EXPECT_EQ(info.FilePostion, position) << i;
        EXPECT_EQ(info.FileSize, static_cast<int64_t>(sizes[i]));
        EXPECT_EQ(info.FileEncryptSize, static_cast<int64_t>(region.size()));
        EXPECT_EQ(info.FileCRC32, Crc32(contents[i].data(), static_cast<int64_t>(contents[i].size())));
        EXPECT_EQ(info.Duration, 0);
        EXPECT_EQ(info.ThumbPostion, 0);
        EXPECT_EQ(info.ThumbEncryptSize, 0);
        EXPECT_EQ(info.VideoPhotoPostion, -1);
        EXPECT_EQ(info.ImageWidth, -1);
        EXPECT_TRUE(std::equal(region.begin(), region.end(), file.begin() + position)) << i;
        position += info.FileEncryptSize;
    }
    EXPECT_EQ(loaded.root()->child(0)->info().FileCRC32, 0u);  // the empty file
    EXPECT_EQ(loaded.root()->child(1)->info().FileEncryptSize, 1048560);
    EXPECT_EQ(loaded.root()->child(2)->info().FileEncryptSize, 1048576);
    // Nothing may trail the last region, so the file ends where the running position does.
    EXPECT_EQ(static_cast<int64_t>(file.size()), position);

    // Back out through both readers.
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const TFileInfo &info = loaded.root()->child(static_cast<int>(i))->info();
        QByteArray memory;
        const ContentDecryption inMemory = DecryptItemToMemory(MakeArchiveRef(archive(), Password), info, memory);
        ASSERT_TRUE(inMemory.ok()) << inMemory.error.message.toStdString();
        EXPECT_TRUE(inMemory.crcMatches);
        EXPECT_EQ(std::vector<uint8_t>(memory.begin(), memory.end()), contents[i]);

        const QString out = m_dir.path(QStringLiteral("out%1").arg(i));
        const ContentDecryption toFile = DecryptItemToFile(MakeArchiveRef(archive(), Password), out, info);
        ASSERT_TRUE(toFile.ok());
        // The checksum is computed from the decrypted bytes, so it has to equal the one stored at
        // import.
        EXPECT_EQ(toFile.crc32, info.FileCRC32);
        EXPECT_EQ(ReadFileBytes(out), contents[i]);
    }

    // One buffer for every item, as a reader of many items keeps it: what a larger item left
    // in it must not show through a smaller one.
    QByteArray reused;
    // The order goes from the largest item to 100 bytes, up again, then to the empty one, so the
    // buffer has to both shrink and grow, and finally end empty.
    for (const size_t i : {2, 3, 1, 0}) {
        const ContentDecryption result = DecryptItemToMemory(MakeArchiveRef(archive(), Password), loaded.root()->child(static_cast<int>(i))->info(), reused);
        ASSERT_TRUE(result.ok());
        EXPECT_TRUE(result.crcMatches) << i;
        EXPECT_EQ(std::vector<uint8_t>(reused.begin(), reused.end()), contents[i]) << i;
    }
}

// Names compare without regard to case and against every sibling, folders included. The folder
// A.TXT pushes the first a.txt to "a (1).txt", and the second finds both names taken and becomes
// "a (2).txt".
TEST_F(ContentTest, NamesAreMadeUniqueWithinTheBatch)
{
    ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
    ASSERT_TRUE(batch.begin().ok());
    // Added after begin(), so the batch has to look at the tree as it is when a file is added, not
    // at a list of names taken earlier.
    m_tree.addNode(m_tree.root(), QStringLiteral("A.TXT"), test::FolderAt(0, QStringLiteral("A.TXT")));
    QDir().mkpath(m_dir.path(QStringLiteral("x")));
    const QString first = source(QStringLiteral("a.txt"), {1});
    // The same file name in another source folder: only the last part of the path becomes the
    // item's name.
    const QString second = source(QStringLiteral("x/a.txt"), {2});
    QString name1, name2;
    ASSERT_TRUE(batch.addFile(m_tree.root(), first, &name1).ok());
    ASSERT_TRUE(batch.addFile(m_tree.root(), second, &name2).ok());
    EXPECT_EQ(name1, QStringLiteral("a (1).txt"));
    EXPECT_EQ(name2, QStringLiteral("a (2).txt"));
    ASSERT_TRUE(batch.commit().ok());
    // Index 2, because the folder is child 0 and the first import child 1. The kind is that of a
    // text file despite the changed name.
    EXPECT_EQ(m_tree.root()->child(2)->name(), QStringLiteral("a (2).txt"));
    EXPECT_EQ(m_tree.root()->child(2)->kind(), ItemKind::Text);
}

// Undoes a batch in both ways, by rollback() and by destroying it uncommitted, each time after at
// least one file had been added in full.
TEST_F(ContentTest, UncommittedBatchLeavesTheArchiveByteForByte)
{
    const std::vector<uint8_t> before = ReadFileBytes(archive());
    // 3 * 1048560 + 5 bytes are enough for several progress calls, so the cancel falls in the
    // middle of the file.
    const QString big = source(QStringLiteral("big.bin"), RandomBytes(3 * 1048560 + 5, 7));
    {
        ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
        ASSERT_TRUE(batch.begin().ok());
        ASSERT_TRUE(batch.addFile(m_tree.root(), big).ok());
        std::atomic<bool> cancel = false;
        ContentProgress progress;
        int chunks = 0;
        // Raises the flag during the second call; the count checked below shows that no further
        // chunk is reported once it is set.
        progress.onChunk = [&](int64_t, int64_t) {
            if (++chunks == 2)
                cancel = true;
        };
        progress.cancel = &cancel;
        // A cancelled file does not end the batch: it remains open, and rollback() must also
        // remove the file added before.
        EXPECT_EQ(batch.addFile(m_tree.root(), big, nullptr, progress).code, ArchiveErrorCode::Cancelled);
        EXPECT_EQ(chunks, 2);
        ASSERT_TRUE(batch.rollback().ok());
    }
    EXPECT_EQ(ReadFileBytes(archive()), before);
    // Only the root is left, so the rollback takes back the nodes in memory as well as the bytes
    // on disk.
    EXPECT_EQ(m_tree.nodeCount(), 1);

    {
        ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
        ASSERT_TRUE(batch.begin().ok());
        ASSERT_TRUE(batch.addFile(m_tree.root(), big).ok());
        // The failed addFile leaves the earlier file pending; it is the destructor that has to
        // take it back.
        EXPECT_EQ(batch.addFile(m_tree.root(), m_dir.path(QStringLiteral("missing"))).code, ArchiveErrorCode::FileSystem);
    }  // destroyed without commit
    EXPECT_EQ(ReadFileBytes(archive()), before);
}

TEST_F(ContentTest, BatchRefusesNodesBeyondTheLimit)
{
    ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
    ASSERT_TRUE(batch.begin().ok());
    const TFileInfo folder = NewFolderRecord();
    // Fills the tree in memory to 19999 nodes, root included. The repeated name is harmless here,
    // as addNode is given it directly and the batch's renaming is not involved.
    while (m_tree.nodeCount() < MaxArchiveNodes - 1)
        m_tree.addNode(m_tree.root(), QStringLiteral("f"), folder);
    const QString path = source(QStringLiteral("n.txt"), {1});
    EXPECT_TRUE(batch.addFile(m_tree.root(), path).ok());  // the 20000th node
    // The table area holds 20000 records, so one more would run into the payload that starts right
    // behind it.
    EXPECT_EQ(batch.addFile(m_tree.root(), path).code, ArchiveErrorCode::TooManyNodes);
}

TEST_F(ContentTest, CrcMismatchAndCancelWhenDecryptingToFile)
{
    const std::vector<uint8_t> content = RandomBytes(2 * 1048560 + 33, 3);
    ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
    ASSERT_TRUE(batch.begin().ok());
    ASSERT_TRUE(batch.addFile(m_tree.root(), source(QStringLiteral("c.bin"), content)).ok());
    ASSERT_TRUE(batch.commit().ok());
    // A copy, so changing its checksum below touches neither the tree nor the archive.
    TFileInfo info = m_tree.root()->child(0)->info();

    // Flipping one bit guarantees a checksum that differs from the right one.
    info.FileCRC32 ^= 1;
    const QString out = m_dir.path(QStringLiteral("out.bin"));
    const ContentDecryption mismatch = DecryptItemToFile(MakeArchiveRef(archive(), Password), out, info);
    // A mismatch is not an error: ok() stays true, crcMatches tells of it, and the decrypted file
    // stays for the caller to judge.
    EXPECT_TRUE(mismatch.ok());
    EXPECT_FALSE(mismatch.crcMatches);
    EXPECT_EQ(ReadFileBytes(out), content);  // kept

    // A cancel leaves the file already under the name whole, and nothing beside it.
    const QStringList entries = QDir(m_dir.path({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    std::atomic<bool> cancel = false;
    ContentProgress progress;
    // Cancels at the first chunk, while more of the content is still to come.
    progress.onChunk = [&](int64_t, int64_t) { cancel = true; };
    progress.cancel = &cancel;
    const ContentDecryption cancelled = DecryptItemToFile(MakeArchiveRef(archive(), Password), out, info, progress);
    EXPECT_EQ(cancelled.error.code, ArchiveErrorCode::Cancelled);
    EXPECT_EQ(ReadFileBytes(out), content);
    // The listing includes hidden entries, so a leftover temporary file would show up as a
    // difference.
    EXPECT_EQ(QDir(m_dir.path({})).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
}

TEST_F(ContentTest, DamagedRegionsAreRefusedBeforeReading)
{
    // The archive has no content yet, so this is 13600272, the start of the payload area, as the
    // expected messages spell out.
    const int64_t end = static_cast<int64_t>(ReadFileBytes(archive()).size());
    // Neither a new output file nor an existing one is touched for a refused record.
    const QString absent = m_dir.path(QStringLiteral("absent.bin"));
    const QString existing = m_dir.path(QStringLiteral("existing.bin"));
    const std::vector<uint8_t> kept{1, 2, 3};
    WriteFileBytes(existing, kept);
    const struct {
        // Each row breaks one rule: a negative size, an encrypted size that is not rounded up to
        // 16, a position inside the table, or a region past the end. The last two sit near
        // INT64_MAX: position + 16 and the rounding of the size would both overflow if computed
        // plainly.
        int64_t position, size, encryptSize;
        ArchiveErrorCode code;
        // Null where only the error code matters.
        const char *message;
    } cases[] = {
        {end, -1, 0, ArchiveErrorCode::DamagedRecord, "FileSize -1 is negative"},
        {end, 100, 100, ArchiveErrorCode::DamagedRecord, "FileEncryptSize 100 is not 112 for FileSize 100"},
        {272, 16, 16, ArchiveErrorCode::DamagedRecord, "FilePostion 272 lies before the payload area"},
        {end, 17, 32, ArchiveErrorCode::ShortFile, "content region 13600272 + 32 ends past the end of the file (13600272 bytes)"},
        {INT64_MAX - 8, 16, 16, ArchiveErrorCode::ShortFile, nullptr},
        {end, INT64_MAX, 0, ArchiveErrorCode::DamagedRecord, nullptr},
    };
    for (const auto &c : cases) {
        TFileInfo info = NewItemRecord(ItemKind::Other);
        info.FilePostion = c.position;
        info.FileSize = c.size;
        info.FileEncryptSize = c.encryptSize;
        QByteArray memory;
        const ContentDecryption result = DecryptItemToMemory(MakeArchiveRef(archive(), Password), info, memory);
        EXPECT_EQ(result.error.code, c.code) << c.position << " " << c.size;
        if (c.message) {
            EXPECT_EQ(result.error.message.toStdString(), c.message);
        }
        // The buffer was empty before the call, so a refusal must not leave even a partly sized
        // result in it.
        EXPECT_TRUE(memory.isEmpty());

        for (const QString &out : {absent, existing}) {
            const ContentDecryption toFile = DecryptItemToFile(MakeArchiveRef(archive(), Password), out, info);
            EXPECT_EQ(toFile.error.code, c.code) << c.position << " " << c.size;
        }
        EXPECT_FALSE(QFile::exists(absent));
        EXPECT_EQ(ReadFileBytes(existing), kept);
    }
}

// The sum is added to what the caller passes in, and it skips folders: their records hold -1 in
// FileEncryptSize, which would otherwise lower the total.
TEST_F(ContentTest, TotalEncryptSizeSumsTheItemsBelow)
{
    ArchiveNode *folder = m_tree.addNode(m_tree.root(), QStringLiteral("f"), NewFolderRecord());
    m_tree.addNode(folder, QStringLiteral("empty"), NewFolderRecord());
    int64_t total = 0;
    TotalEncryptSize(m_tree.root(), total);
    EXPECT_EQ(total, 0);
    TFileInfo item = NewItemRecord(ItemKind::Text);
    item.FileEncryptSize = 32;
    const ArchiveNode *i = m_tree.addNode(folder, QStringLiteral("i"), item);
    item.FileEncryptSize = 16;
    m_tree.addNode(m_tree.root(), QStringLiteral("j"), item);
    // Starts from 5 to show that the value is added to and not reset: 5 + 32 + 16 = 53.
    total = 5;
    TotalEncryptSize(m_tree.root(), total);
    EXPECT_EQ(total, 5 + 48);
    total = 0;
    TotalEncryptSize(i, total);
    EXPECT_EQ(total, 32) << "an item counts itself";

    // Adding this to the 48 already in the tree would overflow a signed 64-bit integer, so the sum
    // has to stop at the maximum.
    item.FileEncryptSize = std::numeric_limits<int64_t>::max();
    m_tree.addNode(folder, QStringLiteral("absurd"), item);
    total = 0;
    TotalEncryptSize(m_tree.root(), total);
    EXPECT_EQ(total, std::numeric_limits<int64_t>::max()) << "a hostile size saturates";
}

} // namespace
} // namespace arkelo

namespace arkelo {
namespace {

TEST_F(ContentTest, PicturesAreReadFromTheirSizedBlobs)
{
    // A thumbnail blob appended by hand, as a photo import lays it out.
    const std::vector<uint8_t> image = RandomBytes(1000, 9);
    // This local stream hides the fixture's source() helper within the test.
    MemoryStream source(image), blob;
    EncryptSizedStream(source, blob, Password.toStdU16String(), 2);
    std::vector<uint8_t> file = ReadFileBytes(archive());
    const auto position = static_cast<int64_t>(file.size());
    file.insert(file.end(), blob.bytes().begin(), blob.bytes().end());
    // The blob is appended behind the payload start with no record in the table, as the reader
    // needs just the positions in the record it is handed.
    WriteFileBytes(archive(), file);

    TFileInfo info = NewItemRecord(ItemKind::Photo);
    info.ThumbPostion = position;
    info.ThumbSize = 1000;
    // 1000 bytes round up to 1008, and the sized form puts 8 more in front: 1016 in all.
    info.ThumbEncryptSize = 8 + 1008;
    QByteArray read;
    ASSERT_TRUE(ReadItemThumbnail(MakeArchiveRef(archive(), Password), info, read).ok());
    EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.end()), image);
    // The record still has its initial position of -1, which means no picture: this succeeds and
    // must clear the thumbnail left in `read`.
    EXPECT_TRUE(ReadItemPreviewPicture(MakeArchiveRef(archive(), Password), info, read).ok());  // absent: -1
    EXPECT_TRUE(read.isEmpty());

    // A size of 999 also rounds up to 1008, so that record agrees with itself and only the length
    // found in the blob gives it away. Moving the position by 16 makes the region end 16 bytes
    // past the file.
    const struct {
        int64_t position;
        int32_t size, encryptSize;
        const char *message;
    } damaged[] = {
        {position, 999, 8 + 1008, "thumbnail: blob holds 1000 bytes, record says 999"},
        {position, 1000, 8 + 1024, "thumbnail: stored size 1032 is not 1016 for size 1000"},
        {position + 16, 1000, 8 + 1008, "thumbnail: region 13600288 + 1016 ends past the end of the file"},
        {100, 1000, 8 + 1008, "thumbnail: position 100 lies before the payload area"},
        {position, -1, 8, "thumbnail: stored size 8 is not 8 for size -1"},
    };
    for (const auto &d : damaged) {
        info.ThumbPostion = d.position;
        info.ThumbSize = d.size;
        info.ThumbEncryptSize = d.encryptSize;
        const ArchiveError error = ReadItemThumbnail(MakeArchiveRef(archive(), Password), info, read);
        EXPECT_EQ(error.message.toStdString(), d.message);
        // One buffer serves all rows, so every refusal has to leave it empty.
        EXPECT_TRUE(read.isEmpty());
    }
}

} // namespace
} // namespace arkelo
