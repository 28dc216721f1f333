// A journal is applied only to the archive state it was written for: a later change, a copy
// over the file or another file in its place keeps its work, and the journal is set aside.
// An archive with several names is not changed at all.

#include "ArchiveFixtures.h"
#include "FaultyDisk.h"

#include "core/archive/ArchiveChange.h"
#include "core/archive/ArchiveFile.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>
#include <unistd.h>

namespace arkelo {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

const QString Password = QString::fromUtf16(test::TestPassword);

class JournalFitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ArchiveTree tree;
        ASSERT_TRUE(CreateArchive(MakeArchiveRef(archive(), Password), tree).ok());
        m_original = ReadFileBytes(archive());
    }

    QString archive() const { return m_dir.path(QStringLiteral("w.lkbx")); }
    QString journal() const { return archive() + QStringLiteral("-journal"); }

    // A change of the root record and an appended region, stopped after its writes as a
    // kill stops it: the journal stays beside the archive.
    void interruptChange(const QString &name) const
    {
        test::FaultyDisk disk;  // outlives the change, whose rollback it stops
        ArchiveChange change(name);
        ASSERT_TRUE(change.begin().ok());
        ASSERT_TRUE(change.awaitJournal().ok());
        FileStream &file = change.archive();
        const int64_t at = NodeTablePosition + 128;
        std::vector<uint8_t> old(64);
        ASSERT_EQ(file.readAt(at, old.data(), 64), 64);
        ASSERT_TRUE(change.saveBeforeOverwrite(at, old.data(), old.size()).ok());
        ASSERT_TRUE(change.prepareOverwrite().ok());
        const std::vector<uint8_t> written(64, 0xA5);
        file.writeAt(at, std::array{std::span<const uint8_t>(written)});
        file.setPosition(file.size());
        file.writeBuffer(written.data(), 64);
        disk.arm(test::FaultyDisk::Fault::Stop, disk.calls());
    }

    // Another archive with a folder in it, as a later change or another copy would leave it.
    std::vector<uint8_t> newerArchive() const
    {
        const QString other = m_dir.path(QStringLiteral("other.lkbx"));
        ArchiveTree tree;
        EXPECT_TRUE(CreateArchive(MakeArchiveRef(other, Password), tree).ok());
        TFileInfo record = NewFolderRecord();
        EXPECT_TRUE(EncodeNodeName(QStringLiteral("later"), record, *KeysOfPassword(Password)).ok());
        tree.addNode(tree.root(), QStringLiteral("later"), record);
        EXPECT_TRUE(SaveNodeTable(tree, other).ok());
        std::vector<uint8_t> bytes = ReadFileBytes(other);
        bytes.resize(bytes.size() + 4096, 0x3C);
        return bytes;
    }

    test::TempDir m_dir;
    std::vector<uint8_t> m_original;
};

TEST_F(JournalFitTest, AJournalIsAppliedOnlyToTheStateItWasWrittenFor)
{
    const struct {
        const char *what;
        std::function<void()> meanwhile;  // what happens to the archive after the interruption
        bool applies;
    } cases[] = {
        {"nothing", [] {}, true},
        {"a newer archive copied over it",
         [&] { WriteFileBytes(archive(), newerArchive()); }, false},
        {"a newer archive renamed over it",
         [&] {
             const QString replacement = m_dir.path(QStringLiteral("replacement"));
             WriteFileBytes(replacement, newerArchive());
             ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(archive()).constData()), 0);
         },
         false},
        // Even the very bytes it was written for, in another file: a journal names one file.
        {"a copy of the archive as it was renamed over it",
         [&] {
             const QString copy = m_dir.path(QStringLiteral("copy"));
             WriteFileBytes(copy, m_original);
             ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(archive()).constData()), 0);
         },
         false},
        {"the archive cut shorter than before the change",
         [&] { ASSERT_EQ(::truncate(QFile::encodeName(archive()).constData(), int64_t(m_original.size()) - 16), 0); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(archive(), m_original);
        interruptChange(archive());
        ASSERT_TRUE(QFile::exists(journal()));
        ASSERT_NE(ReadFileBytes(archive()), m_original);
        c.meanwhile();
        const std::vector<uint8_t> found = ReadFileBytes(archive());

        const ArchiveRecovery recovery = RecoverArchive(archive());
        ASSERT_TRUE(recovery.error.ok()) << recovery.error.message.toStdString();
        EXPECT_FALSE(QFile::exists(journal()));
        EXPECT_EQ(recovery.rolledBack, c.applies);
        if (c.applies) {
            EXPECT_EQ(ReadFileBytes(archive()), m_original);
            EXPECT_TRUE(recovery.setAside.isEmpty());
        } else {
            EXPECT_EQ(ReadFileBytes(archive()), found);
            EXPECT_TRUE(recovery.setAside.contains(journal() + QStringLiteral(".stale"))) << recovery.setAside.toStdString();
            EXPECT_TRUE(QFile::remove(journal() + QStringLiteral(".stale")));
        }
    }
}

TEST_F(JournalFitTest, AStaleJournalFoundByTheLoadIsSetAsideUnderAFreeName)
{
    WriteFileBytes(archive() + QStringLiteral("-journal.stale"), {1, 2, 3});
    interruptChange(archive());
    WriteFileBytes(archive(), newerArchive());
    ArchiveTree tree;
    const NodeTableLoad load = LoadNodeTable(tree, MakeArchiveRef(archive(), Password));
    ASSERT_TRUE(load.ok()) << load.error.message.toStdString();
    EXPECT_FALSE(load.rolledBack);
    EXPECT_TRUE(load.journalSetAside.contains(QStringLiteral("-journal.stale-2"))) << load.journalSetAside.toStdString();
    EXPECT_EQ(tree.nodeCount(), 2);  // the later folder stays
    EXPECT_EQ(ReadFileBytes(archive() + QStringLiteral("-journal.stale")), (std::vector<uint8_t>{1, 2, 3}));
}

// The case: a change interrupted through one name, then a change through another
// name would commit and be undone by the older journal. Changes through any name are refused
// while the file has two, and the older journal still rolls its own change back.
TEST_F(JournalFitTest, AnArchiveWithSeveralNamesIsNotChanged)
{
    const QString second = m_dir.path(QStringLiteral("second.lkbx"));
    interruptChange(archive());
    ASSERT_EQ(::link(QFile::encodeName(archive()).constData(), QFile::encodeName(second).constData()), 0);
    const std::vector<uint8_t> interrupted = ReadFileBytes(archive());
    const auto refused = [](const QString &name) {
        ArchiveChange change(name);
        const ArchiveError error = change.begin();
        EXPECT_EQ(error.code, ArchiveErrorCode::FileSystem) << name.toStdString();
        EXPECT_TRUE(error.message.contains(QStringLiteral("2 names (hard links)"))) << error.message.toStdString();
    };
    refused(second);
    EXPECT_EQ(ReadFileBytes(second), interrupted);
    EXPECT_FALSE(QFile::exists(second + QStringLiteral("-journal")));
    // Opening through the first name applies its journal, which fits: nothing came between.
    const ArchiveRecovery recovery = RecoverArchive(archive());
    ASSERT_TRUE(recovery.error.ok()) << recovery.error.message.toStdString();
    EXPECT_TRUE(recovery.rolledBack);
    EXPECT_EQ(ReadFileBytes(second), m_original);
    refused(archive());
    EXPECT_EQ(ReadFileBytes(archive()), m_original);

    // With one name again, changes go on.
    ASSERT_TRUE(QFile::remove(second));
    ArchiveChange change(archive());
    EXPECT_TRUE(change.begin().ok());
}

} // namespace
} // namespace arkelo
