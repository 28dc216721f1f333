#include "ArchiveFixtures.h"

#include "core/archive/ArchiveFile.h"
#include "core/archive/ItemKinds.h"
#include "core/export/ItemPrefetch.h"
#include "core/import/ImportBatch.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::WriteFileBytes;

const QString Password = QString::fromUtf16(test::TestPassword);

// One byte value per item, so that each item's content tells which it is.
std::vector<uint8_t> contentNumbered(int number, int64_t size)
{
    return std::vector<uint8_t>(static_cast<size_t>(size), static_cast<uint8_t>(number));
}

class ItemPrefetchTest : public ::testing::Test {
protected:
    // `count` items of `size` bytes at the root, then one of two chunks, which is never read ahead.
    void makeArchive(int count, int64_t size)
    {
        ASSERT_TRUE(CreateArchive(MakeArchiveRef(archive(), Password), m_tree).ok());
        ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
        ASSERT_TRUE(batch.begin().ok());
        for (int i = 0; i <= count; ++i) {
            const QString source = m_dir.path(QStringLiteral("item%1").arg(i));
            WriteFileBytes(source, contentNumbered(i, i < count ? size : 2 * ContentChunkSize));
            ASSERT_TRUE(batch.addFile(m_tree.root(), source).ok());
        }
        ASSERT_TRUE(batch.commit().ok());
    }

    QString archive() const { return m_dir.path(QStringLiteral("p.lkbx")); }
    const ArchiveNode *item(int i) const { return m_tree.root()->child(i); }

    static void expectItem(const std::optional<ItemPrefetch::Item> &taken, int number, int64_t size)
    {
        ASSERT_TRUE(taken);
        EXPECT_TRUE(taken->decryption.crcMatches);
        const std::vector<uint8_t> expected = contentNumbered(number, size);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(expected.data()), static_cast<qsizetype>(expected.size())), taken->content);
    }

    test::TempDir m_dir;
    ArchiveTree m_tree;
};

TEST_F(ItemPrefetchTest, ItemsTakenInOrderOrPassedOverComeBackWhole)
{
    constexpr int Count = 6;
    makeArchive(Count, 5000);
    ItemPrefetch prefetch(MakeArchiveRef(archive(), Password), ItemsInJobOrder({m_tree.root()}));
    expectItem(prefetch.take(item(0)), 0, 5000);
    expectItem(prefetch.take(item(3)), 3, 5000);  // 1 and 2 passed over, as a skipped file is
    EXPECT_FALSE(prefetch.take(item(1)));         // gone once passed
    expectItem(prefetch.take(item(4)), 4, 5000);
    EXPECT_FALSE(prefetch.take(item(Count)));     // larger than a chunk: never read ahead
    expectItem(prefetch.take(item(5)), 5, 5000);
}

// Contents handed back hold the items read after them: each still comes back whole, whatever
// size the content it is read into had. Twice as much as may wait, so that the reading
// waits for room and then fills what was handed back.
TEST_F(ItemPrefetchTest, ContentsHandedBackCarryTheNextItemsWhole)
{
    const int count = static_cast<int>(ItemPrefetch::MaxBytesAhead / ContentChunkSize) * 2;
    auto sizeOf = [](int i) { return i % 3 == 0 ? ContentChunkSize : int64_t(i) * 1000; };
    ASSERT_TRUE(CreateArchive(MakeArchiveRef(archive(), Password), m_tree).ok());
    ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
    ASSERT_TRUE(batch.begin().ok());
    for (int i = 0; i < count; ++i) {
        const QString source = m_dir.path(QStringLiteral("item%1").arg(i));
        WriteFileBytes(source, contentNumbered(i, sizeOf(i)));
        ASSERT_TRUE(batch.addFile(m_tree.root(), source).ok());
    }
    ASSERT_TRUE(batch.commit().ok());
    ItemPrefetch prefetch(MakeArchiveRef(archive(), Password), ItemsInJobOrder({m_tree.root()}));
    for (int i = 0; i < count; ++i) {
        std::optional<ItemPrefetch::Item> taken = prefetch.take(item(i));
        expectItem(taken, i, sizeOf(i));
        if (taken)
            prefetch.giveBack(std::move(taken->content));
    }
}

// Far more than may wait is passed over: the reading must not stall waiting for room that
// only the item asked for would make.
TEST_F(ItemPrefetchTest, PassingOverMoreThanMayWaitDoesNotStall)
{
    const int count = static_cast<int>(ItemPrefetch::MaxBytesAhead / ContentChunkSize) * 2 + 1;
    makeArchive(count, ContentChunkSize);
    ItemPrefetch prefetch(MakeArchiveRef(archive(), Password), ItemsInJobOrder({m_tree.root()}));
    expectItem(prefetch.take(item(count - 1)), count - 1, ContentChunkSize);
}

// A damaged record is not read ahead: the job decrypts it itself and meets the error there.
TEST_F(ItemPrefetchTest, ADamagedItemIsLeftToTheJob)
{
    makeArchive(2, 100);
    const_cast<ArchiveNode *>(item(0))->info().FileSize = 5;  // FileEncryptSize no longer fits
    ItemPrefetch prefetch(MakeArchiveRef(archive(), Password), ItemsInJobOrder({m_tree.root()}));
    EXPECT_FALSE(prefetch.take(item(0)));
    expectItem(prefetch.take(item(1)), 1, 100);
}

TFileInfo itemRecord(const QString &name)
{
    TFileInfo info = test::FolderAt(0, name);
    info.ImageIndex = static_cast<int32_t>(ItemKind::Other);
    return info;
}

TEST(ItemsInJobOrder, DepthFirstWithEachFoldersChildrenInOrder)
{
    ArchiveTree tree;
    ArchiveNode *root = tree.addNode(nullptr, QString(), test::FolderAt(0, QStringLiteral("root")));
    ArchiveNode *a = tree.addNode(root, QStringLiteral("a"), test::FolderAt(0, QStringLiteral("a")));
    ArchiveNode *a1 = tree.addNode(a, QStringLiteral("a1"), itemRecord(QStringLiteral("a1")));
    ArchiveNode *b = tree.addNode(a, QStringLiteral("b"), test::FolderAt(0, QStringLiteral("b")));
    ArchiveNode *b1 = tree.addNode(b, QStringLiteral("b1"), itemRecord(QStringLiteral("b1")));
    ArchiveNode *a2 = tree.addNode(a, QStringLiteral("a2"), itemRecord(QStringLiteral("a2")));
    ArchiveNode *r = tree.addNode(root, QStringLiteral("r"), itemRecord(QStringLiteral("r")));
    EXPECT_EQ(ItemsInJobOrder({root}), (std::vector<const ArchiveNode *>{a1, b1, a2, r}));
    EXPECT_EQ(ItemsInJobOrder({r, nullptr, b}), (std::vector<const ArchiveNode *>{r, b1}));
}

} // namespace
} // namespace arkelo
