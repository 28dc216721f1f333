/*
 * Runs VerifyArchive over a small archive that the import code really wrote, first intact and then
 * with chosen bytes damaged. SetUp builds the archive for each test and keeps its bytes in
 * m_bytes; a test changes those bytes, writes them back over the file and compares the report. The
 * offsets used depend on the order in which SetUp adds the nodes, so another node there would
 * shift the table slots and the expected counts.
 */
#include "ArchiveFixtures.h"

#include "core/archive/ArchiveFile.h"
#include "core/import/ImportBatch.h"
#include "core/archive/VerifyArchive.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;
using test::WriteI64;

const QString Password = QString::fromUtf16(test::TestPassword);

class VerifyArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ArchiveTree tree;
        ASSERT_TRUE(CreateArchive(MakeArchiveRef(archive(), Password), tree).ok());
        ArchiveNode *folder = tree.addNode(tree.root(), QStringLiteral("docs"), test::FolderAt(0, QStringLiteral("docs")));
        ImportBatch batch(tree, MakeArchiveRef(archive(), Password));
        ASSERT_TRUE(batch.begin().ok());
        for (int i = 0; i < 3; ++i) {
            const QString path = m_dir.path(QStringLiteral("f%1.txt").arg(i));
            // The sizes 100, 150 and 200 are stored as 112, 160 and 208 bytes, each content padded
            // to whole 16-byte blocks.
            WriteFileBytes(path, std::vector<uint8_t>(static_cast<size_t>(100 + 50 * i), static_cast<uint8_t>('a' + i)));
            ASSERT_TRUE(batch.addFile(folder, path).ok());
        }
        ASSERT_TRUE(batch.commit().ok());
        m_bytes = ReadFileBytes(archive());
    }

    QString archive() const { return m_dir.path(QStringLiteral("v.lkbx")); }
    // Offset of a field of the record in table slot `record`.
    static size_t field(int record, size_t offset) { return static_cast<size_t>(272 + 680 * record) + offset; }

    test::TempDir m_dir;
    std::vector<uint8_t> m_bytes;
};

TEST_F(VerifyArchiveTest, SoundArchiveHasNoProblems)
{
    const VerifyReport report = VerifyArchive(MakeArchiveRef(archive(), Password));
    EXPECT_TRUE(report.ok());
    // The root and the folder count as nodes but not as items: 1 + 1 + 3 nodes, 3 items.
    EXPECT_EQ(report.nodes, 5);
    EXPECT_EQ(report.items, 3);
}

TEST_F(VerifyArchiveTest, EachDamagedItemIsListedOnItsOwn)
{
    // Slots: 0 root, 1 docs, 2..4 the items f0.txt, f1.txt, f2.txt.
    m_bytes[static_cast<size_t>(DataStartPosition) + 3] ^= 0x40;  // f0's content
    WriteI64(m_bytes, field(3, 40), 100);                          // f1: FileEncryptSize not 160
    // f2 was added last, so its content ends the file and cutting 16 of its 208 bytes touches no
    // other item.
    m_bytes.resize(m_bytes.size() - 16);                           // f2's last block is gone
    WriteFileBytes(archive(), m_bytes);

    const VerifyReport report = VerifyArchive(MakeArchiveRef(archive(), Password));
    // One problem per damaged item also shows that checking goes on after a failure.
    ASSERT_EQ(report.problems.size(), 3u);
    EXPECT_EQ(report.problems[0].record, 2);
    EXPECT_EQ(report.problems[0].path, QStringLiteral("docs/f0.txt"));
    EXPECT_EQ(report.problems[0].code, ArchiveErrorCode::CrcMismatch);
    // Only the start of the message is compared, since checksum values follow it.
    EXPECT_TRUE(report.problems[0].message.startsWith(QStringLiteral("content: CRC-32 "))) << report.problems[0].message.toStdString();
    EXPECT_EQ(report.problems[1].record, 3);
    EXPECT_EQ(report.problems[1].message, QStringLiteral("content: FileEncryptSize 100 is not 160 for FileSize 150"));
    EXPECT_EQ(report.problems[2].record, 4);
    EXPECT_EQ(report.problems[2].code, ArchiveErrorCode::ShortFile);
}

TEST_F(VerifyArchiveTest, PictureRegionsAreChecked)
{
    // Slot 2 is f0.txt. A position above zero makes the picture count as present while both its
    // sizes are still -1, so the message is about the size. The content of f0 is untouched and
    // adds no second problem.
    WriteI64(m_bytes, field(2, 64), 50);  // a preview picture position inside the header
    WriteFileBytes(archive(), m_bytes);
    const VerifyReport report = VerifyArchive(MakeArchiveRef(archive(), Password));
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].message, QStringLiteral("preview picture: stored size -1 is not 8 for size -1"));
}

} // namespace
} // namespace arkelo
