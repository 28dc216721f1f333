// One writer at a time, and a writer never overwrites a table it did not load.

#include "ArchiveFixtures.h"
#include "FaultyDisk.h"

#include "core/archive/ArchiveChange.h"
#include "core/archive/ArchiveFile.h"
#include "core/import/ImportBatch.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"

#include <gtest/gtest.h>

#include <QFile>

namespace arkelo {
namespace {

using namespace std::chrono_literals;
using test::ReadFileBytes;

const QString Password = QString::fromUtf16(test::TestPassword);

class ArchiveChangeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateArchive(archive(), Password, m_tree).ok()); }

    QString archive() const { return m_dir.path(QStringLiteral("w.lkbx")); }
    QString journal() const { return archive() + QStringLiteral("-journal"); }

    static void addFolder(ArchiveTree &tree, const QString &name)
    {
        TFileInfo record = NewFolderRecord();
        ASSERT_TRUE(EncodeNodeName(name, record, Password).ok());
        tree.addNode(tree.root(), name, record);
    }

    ArchiveTree load(bool *rolledBack = nullptr) const
    {
        ArchiveTree tree;
        const NodeTableLoad load = LoadNodeTable(tree, archive(), Password);
        EXPECT_TRUE(load.ok()) << load.error.message.toStdString();
        if (rolledBack)
            *rolledBack = load.rolledBack;
        return tree;
    }

    test::TempDir m_dir;
    ArchiveTree m_tree;
};

TEST_F(ArchiveChangeTest, SecondWriterWaitsThenGivesUpWithoutWriting)
{
    FileStream otherWriter(archive().toStdString(), FileStream::Mode::ReadWrite);
    ASSERT_TRUE(otherWriter.tryLock(WriterLockByte, FileStream::LockKind::Exclusive));
    const std::vector<uint8_t> before = ReadFileBytes(archive());

    addFolder(m_tree, QStringLiteral("new"));
    EXPECT_EQ(SaveNodeTable(m_tree, archive(), {50ms}).code, ArchiveErrorCode::Busy);
    ImportBatch batch(m_tree, archive(), Password);
    EXPECT_EQ(batch.begin({50ms}).code, ArchiveErrorCode::Busy);
    const std::atomic<bool> cancelled{true};
    EXPECT_EQ(SaveNodeTable(m_tree, archive(), {10s, &cancelled}).code, ArchiveErrorCode::Cancelled);
    EXPECT_EQ(ReadFileBytes(archive()), before);
    EXPECT_FALSE(QFile::exists(journal()));

    otherWriter.unlock(WriterLockByte);
    EXPECT_TRUE(SaveNodeTable(m_tree, archive(), {50ms}).ok());
    EXPECT_EQ(load().nodeCount(), 2);
}

TEST_F(ArchiveChangeTest, TreeLoadedBeforeAnotherProgramsChangeIsRefused)
{
    ArchiveTree early = load();
    ArchiveTree other = load();
    addFolder(other, QStringLiteral("theirs"));
    ASSERT_TRUE(SaveNodeTable(other, archive()).ok());
    const std::vector<uint8_t> theirs = ReadFileBytes(archive());

    addFolder(early, QStringLiteral("mine"));
    EXPECT_EQ(SaveNodeTable(early, archive()).code, ArchiveErrorCode::ChangedOnDisk);
    ImportBatch batch(early, archive(), Password);
    EXPECT_EQ(batch.begin().code, ArchiveErrorCode::ChangedOnDisk);
    EXPECT_EQ(ReadFileBytes(archive()), theirs);

    // The writer's own saves move its fingerprint along: it may go on changing.
    addFolder(other, QStringLiteral("again"));
    EXPECT_TRUE(SaveNodeTable(other, archive()).ok());
    ArchiveTree reloaded = load();
    addFolder(reloaded, QStringLiteral("mine"));
    EXPECT_TRUE(SaveNodeTable(reloaded, archive()).ok());
    EXPECT_EQ(load().nodeCount(), 4);
}

TEST_F(ArchiveChangeTest, OpenRollsBackACrashedChangeOnceAndSaysSo)
{
    const std::vector<uint8_t> before = ReadFileBytes(archive());
    addFolder(m_tree, QStringLiteral("lost"));
    int calls = 0;
    {
        const QString scratch = m_dir.path(QStringLiteral("scratch.lkbx"));
        ASSERT_TRUE(QFile::copy(archive(), scratch));
        ArchiveTree copy = load();
        addFolder(copy, QStringLiteral("lost"));
        test::FaultyDisk counting;
        ASSERT_TRUE(SaveNodeTable(copy, scratch).ok());
        calls = counting.calls();
    }
    {
        test::FaultyDisk disk;
        // Killed at the commit's sync of the archive (its last three calls: sync, remove the
        // journal, sync the folder), with the table overwritten and the journal durable.
        disk.arm(test::FaultyDisk::Fault::Stop, calls - 3);
        ASSERT_FALSE(SaveNodeTable(m_tree, archive()).ok());
    }
    ASSERT_TRUE(QFile::exists(journal()));
    ASSERT_NE(ReadFileBytes(archive()), before);

    bool rolledBack = false;
    EXPECT_EQ(load(&rolledBack).nodeCount(), 1);
    EXPECT_TRUE(rolledBack);
    EXPECT_EQ(ReadFileBytes(archive()), before);
    EXPECT_FALSE(QFile::exists(journal()));
    load(&rolledBack);
    EXPECT_FALSE(rolledBack);
}

TEST_F(ArchiveChangeTest, AJournalALiveWriterHoldsIsLeftToIt)
{
    ArchiveChange change(archive());
    ASSERT_TRUE(change.begin().ok());
    ASSERT_TRUE(QFile::exists(journal()));

    bool rolledBack = true;
    EXPECT_EQ(load(&rolledBack).nodeCount(), 1);
    EXPECT_FALSE(rolledBack);
    EXPECT_TRUE(QFile::exists(journal()));
    EXPECT_TRUE(change.commit().ok());
    EXPECT_FALSE(QFile::exists(journal()));
}

TEST_F(ArchiveChangeTest, AJournalWithoutAWholeHeaderIsDiscarded)
{
    // A journal whose header never became whole was written before the archive was touched.
    const std::vector<uint8_t> before = ReadFileBytes(archive());
    test::WriteFileBytes(journal(), std::vector<uint8_t>(20, 0xAB));
    bool rolledBack = true;
    load(&rolledBack);
    EXPECT_FALSE(rolledBack);
    EXPECT_FALSE(QFile::exists(journal()));
    EXPECT_EQ(ReadFileBytes(archive()), before);
}

} // namespace
} // namespace arkelo
