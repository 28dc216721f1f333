// One writer at a time, and a writer never overwrites a table it did not load.

#include "ArchiveFixtures.h"
#include "FaultyDisk.h"
#include "TestData.h"

#include "core/archive/ArchiveChange.h"
#include "core/archive/ArchiveFile.h"
#include "core/archive/ArchiveJournal.h"
#include "core/import/ImportBatch.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <unistd.h>
#include <sys/stat.h>
#include <functional>
#include <filesystem>
#include <QDir>

namespace arkelo {
namespace {

using namespace std::chrono_literals;
using test::ReadFileBytes;

const QString Password = QString::fromUtf16(test::TestPassword);

// Each test starts with a new archive in its own temporary folder and with m_tree matching it, so
// m_tree can be changed and saved without loading first.
class ArchiveChangeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateArchive(MakeArchiveRef(archive(), Password), m_tree).ok()); }

    QString archive() const { return m_dir.path(QStringLiteral("w.lkbx")); }
    QString journal() const { return archive() + QStringLiteral("-journal"); }

    // Changes the tree in memory; the archive stays as it is until a save. The name is encoded
    // with the keys of the same password that load() uses.
    static void addFolder(ArchiveTree &tree, const QString &name)
    {
        TFileInfo record = NewFolderRecord();
        ASSERT_TRUE(EncodeNodeName(name, record, *KeysOfPassword(Password)).ok());
        tree.addNode(tree.root(), name, record);
    }

    // Loading is not a pure read: it rolls back a journal left by a crashed change. Tests that
    // look at the crashed state therefore read the bytes before they call this. A failed load is
    // reported, yet a tree is still returned.
    ArchiveTree load(bool *rolledBack = nullptr) const
    {
        ArchiveTree tree;
        const NodeTableLoad load = LoadNodeTable(tree, MakeArchiveRef(archive(), Password));
        EXPECT_TRUE(load.ok()) << load.error.message.toStdString();
        if (rolledBack)
            *rolledBack = load.rolledBack;
        return tree;
    }

    test::TempDir m_dir;
    ArchiveTree m_tree;
};

// The other writer is played by a second stream that holds the writer lock. Saving a table and
// starting an import both have to respect it.
TEST_F(ArchiveChangeTest, SecondWriterWaitsThenGivesUpWithoutWriting)
{
    FileStream otherWriter(archive().toStdString(), FileStream::Mode::ReadWrite);
    ASSERT_TRUE(otherWriter.tryLock(WriterLockByte, FileStream::LockKind::Exclusive));
    const std::vector<uint8_t> before = ReadFileBytes(archive());

    addFolder(m_tree, QStringLiteral("new"));
    // The 50 ms is how long the save waits for the lock before it reports Busy.
    EXPECT_EQ(SaveNodeTable(m_tree, archive(), {50ms}).code, ArchiveErrorCode::Busy);
    ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
    EXPECT_EQ(batch.begin({50ms}).code, ArchiveErrorCode::Busy);
    // The flag is already set at the call, so the result has to be Cancelled, not the Busy that
    // running out the 10 s would give.
    const std::atomic<bool> cancelled{true};
    EXPECT_EQ(SaveNodeTable(m_tree, archive(), {10s, &cancelled}).code, ArchiveErrorCode::Cancelled);
    // All three attempts failed before they touched the archive or made a journal.
    EXPECT_EQ(ReadFileBytes(archive()), before);
    EXPECT_FALSE(QFile::exists(journal()));

    otherWriter.unlock(WriterLockByte);
    // The refused tree is still usable: it saves once the lock is free. The two nodes are the root
    // and "new".
    EXPECT_TRUE(SaveNodeTable(m_tree, archive(), {50ms}).ok());
    EXPECT_EQ(load().nodeCount(), 2);
}

// Both trees come from the same state of the file. The first save makes the other tree stale, and
// a stale tree must not replace a table it has not seen.
TEST_F(ArchiveChangeTest, TreeLoadedBeforeAnotherProgramsChangeIsRefused)
{
    ArchiveTree early = load();
    ArchiveTree other = load();
    addFolder(other, QStringLiteral("theirs"));
    ASSERT_TRUE(SaveNodeTable(other, archive()).ok());
    const std::vector<uint8_t> theirs = ReadFileBytes(archive());

    addFolder(early, QStringLiteral("mine"));
    EXPECT_EQ(SaveNodeTable(early, archive()).code, ArchiveErrorCode::ChangedOnDisk);
    ImportBatch batch(early, MakeArchiveRef(archive(), Password));
    // An import is refused at its start, before any of its data could reach the archive.
    EXPECT_EQ(batch.begin().code, ArchiveErrorCode::ChangedOnDisk);
    EXPECT_EQ(ReadFileBytes(archive()), theirs);

    // The writer's own saves move its fingerprint along: it may go on changing.
    addFolder(other, QStringLiteral("again"));
    EXPECT_TRUE(SaveNodeTable(other, archive()).ok());
    ArchiveTree reloaded = load();
    addFolder(reloaded, QStringLiteral("mine"));
    EXPECT_TRUE(SaveNodeTable(reloaded, archive()).ok());
    // The root, "theirs", "again" and "mine": loading afresh brought in the other writer's folders
    // before adding its own.
    EXPECT_EQ(load().nodeCount(), 4);
}

// The crash is placed by counting: a full save of an identical copy tells how many disk calls it
// takes, and the real save is then stopped three calls before that end.
TEST_F(ArchiveChangeTest, OpenRollsBackACrashedChangeOnceAndSaysSo)
{
    const std::vector<uint8_t> before = ReadFileBytes(archive());
    addFolder(m_tree, QStringLiteral("lost"));
    int calls = 0;
    {
        const QString scratch = m_dir.path(QStringLiteral("scratch.lkbx"));
        ASSERT_TRUE(QFile::copy(archive(), scratch));
        // Loaded from the original but saved to its copy, which works because the bytes are the
        // same. It adds the same folder as the real save, so that the number of calls matches.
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
    // These two checks make sure that there is something to roll back: without the journal or with
    // an unchanged table, the rest would pass for nothing.
    ASSERT_TRUE(QFile::exists(journal()));
    ASSERT_NE(ReadFileBytes(archive()), before);

    bool rolledBack = false;
    // One node is the root alone; "lost" went with the rollback.
    EXPECT_EQ(load(&rolledBack).nodeCount(), 1);
    EXPECT_TRUE(rolledBack);
    EXPECT_EQ(ReadFileBytes(archive()), before);
    EXPECT_FALSE(QFile::exists(journal()));
    // The first load removed the journal, so the second finds nothing to undo and must not report
    // a rollback again.
    load(&rolledBack);
    EXPECT_FALSE(rolledBack);
}

// A child added to the first of many sibling folders shifts the records of all that follow it. The
// journal has to undo this exactly without holding a full copy of each record.
TEST_F(ArchiveChangeTest, RecordsMovedByAFolderAreJournaledInLittleRoomAndRolledBackExactly)
{
    constexpr int Later = 1500;
    addFolder(m_tree, QStringLiteral("first"));
    for (int i = 0; i < Later; ++i)
        addFolder(m_tree, QStringLiteral("folder %1 of the trip").arg(i));
    ASSERT_TRUE(SaveNodeTable(m_tree, archive()).ok());
    const std::vector<uint8_t> before = ReadFileBytes(archive());

    int calls = 0;
    {
        const QString scratch = m_dir.path(QStringLiteral("scratch.lkbx"));
        ASSERT_TRUE(QFile::copy(archive(), scratch));
        ArchiveTree copy = load();
        // The new child borrows the record of the folder it goes into, so none has to be encoded
        // here. The same change is made to m_tree below, to keep the call count valid.
        copy.addNode(copy.root()->firstChild(), QStringLiteral("new"), m_tree.root()->firstChild()->info());
        test::FaultyDisk counting;
        ASSERT_TRUE(SaveNodeTable(copy, scratch).ok());
        calls = counting.calls();
    }
    m_tree.addNode(m_tree.root()->firstChild(), QStringLiteral("new"), m_tree.root()->firstChild()->info());
    {
        test::FaultyDisk disk;
        disk.arm(test::FaultyDisk::Fault::Stop, calls - 3);  // at the commit's sync, as above
        ASSERT_FALSE(SaveNodeTable(m_tree, archive()).ok());
    }
    // Every later record moved; its name is most of what the journal holds of it.
    EXPECT_LT(QFile(journal()).size(), Later * FileInfoSize / 5);

    bool rolledBack = false;
    // The root, "first" and the 1500 later folders; the child is gone.
    EXPECT_EQ(load(&rolledBack).nodeCount(), Later + 2);
    EXPECT_TRUE(rolledBack);
    EXPECT_EQ(ReadFileBytes(archive()), before);
}

TEST_F(ArchiveChangeTest, RunsOfZerosAreJournaledByLengthAndRolledBackExactly)
{
    // Zero runs short and long, at the ends of ranges, and one that spans the journal's
    // 1 MiB pieces; the rest is a varying nonzero byte.
    std::vector<uint8_t> bytes(3u << 20);
    // The values run from 1 to 251, so the zeros in the buffer are exactly the runs listed next.
    // The period of 251 does not divide a power of two, so bytes restored 1 MiB off would differ.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i % 251 + 1);
    // The lengths 31, 32 and 33 test neighbouring short runs. The 7000-byte run starts 3000 bytes
    // before the 1 MiB mark and ends 4000 after it, so it also crosses the point 1 MiB into the
    // first range, which starts at 1000.
    const std::pair<size_t, size_t> zeroRuns[] = {
        {1000, 31}, {2000, 32}, {3001, 33}, {5000, 4000}, {(1u << 20) - 3000, 7000}, {(2u << 20) + 17, 500000}};
    for (const auto &[at, count] : zeroRuns)
        std::fill_n(bytes.begin() + at, count, 0);
    const QString file = m_dir.path(QStringLiteral("zeros.lkbx"));
    test::WriteFileBytes(file, bytes);

    struct Range {
        int64_t offset;
        int64_t length;
    };
    // The first and third ranges begin with a zero run. The second starts right where the 32-byte
    // run ends and lies inside the first, so its bytes are saved twice; both copies are taken
    // before the overwrite and agree.
    const Range ranges[] = {{1000, (1 << 20) + 10000}, {2000 + 32, 7}, {(2u << 20) + 17, 600000}};
    const std::string journalPath = JournalPathOf(file.toStdString());
    {
        FileStream archive(file.toStdString(), FileStream::Mode::ReadWrite);
        StartJournal(journalPath, archive.size());
        JournalSegment segment(journalPath);
        for (const Range &range : ranges)
            segment.save(range.offset, bytes.data() + range.offset, static_cast<size_t>(range.length));
        // The journal segment is finished before the first overwrite: once the file has lost its
        // bytes, the journal is the one place to restore them from.
        segment.finish();
        for (const Range &range : ranges) {
            const std::vector<uint8_t> overwrite(static_cast<size_t>(range.length), 0xEE);
            archive.setPosition(range.offset);
            archive.writeBuffer(overwrite.data(), range.length);
        }
    }
    // The ranges add up to 1658583 bytes, of which 511096 are zeros in runs. Asking for 500000
    // less leaves about 11000 bytes for the journal's own data and for runs stored as they are.
    const int64_t saved = (1 << 20) + 10000 + 7 + 600000;
    EXPECT_LT(QFile(QString::fromStdString(journalPath)).size(), saved - 500000);

    // The file is plain test bytes with no archive header, so recovery has to manage with the
    // journal.
    const ArchiveRecovery recovery = RecoverArchive(file);
    ASSERT_TRUE(recovery.error.ok()) << recovery.error.message.toStdString();
    EXPECT_TRUE(recovery.rolledBack);
    EXPECT_TRUE(ReadFileBytes(file) == bytes);
}

// Saving bytes and preparing the overwrite are separate steps. The test saves false bytes and lets
// the change roll back, once with the second step and once without it.
TEST_F(ArchiveChangeTest, BytesSavedOnTheWayCountOnlyOnceTheOverwriteIsPrepared)
{
    // The rollback puts back what the journal says the bytes were, so bytes unlike the
    // file's show whether it used them.
    const std::vector<uint8_t> original = test::RandomBytes(64 * 1024, 5);
    const std::vector<uint8_t> claimed(5000, 0x5A);
    // Of the 5000 claimed bytes, 2000 lie before the old end of the file at 65536 and 3000 after
    // it.
    const int64_t savedAt = static_cast<int64_t>(original.size()) - 2000;
    const QString file = m_dir.path(QStringLiteral("streamed.lkbx"));
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "prepared" : "not prepared");
        test::WriteFileBytes(file, original);
        {
            ArchiveChange change(file);
            ASSERT_TRUE(change.begin().ok());
            ASSERT_TRUE(change.awaitJournal().ok());
            // These bytes make the file longer, so in both cases the rollback also has to cut it
            // back to its old length.
            const std::vector<uint8_t> appended(100, 0xC3);
            change.archive().setPosition(static_cast<int64_t>(original.size()));
            change.archive().writeBuffer(appended.data(), static_cast<int64_t>(appended.size()));
            // The last 3000 bytes lie past the length before the change: not saved.
            ASSERT_TRUE(change.saveBeforeOverwrite(savedAt, claimed.data(), claimed.size()).ok());
            if (prepared) {
                // From here the saved bytes count, and the rollback writes them although the
                // archive's old bytes were not overwritten.
                ASSERT_TRUE(change.prepareOverwrite().ok());
            }
        }  // never committed: rolled back from the journal
        std::vector<uint8_t> expected = original;
        // Just the last 2000 bytes of the old length turn into 0x5A. Without the preparation the
        // file must equal the original.
        if (prepared)
            std::fill(expected.begin() + savedAt, expected.end(), 0x5A);
        EXPECT_TRUE(ReadFileBytes(file) == expected);
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
    }
}

// A journal alone does not mean a crash: while its writer still holds the archive, a reader must
// load the table and leave the journal alone.
TEST_F(ArchiveChangeTest, AJournalALiveWriterHoldsIsLeftToIt)
{
    ArchiveChange change(archive());
    ASSERT_TRUE(change.begin().ok());
    ASSERT_TRUE(change.awaitJournal().ok());
    ASSERT_TRUE(QFile::exists(journal()));

    // Starts as true, so the check below shows that the load itself set it to false.
    bool rolledBack = true;
    EXPECT_EQ(load(&rolledBack).nodeCount(), 1);
    EXPECT_FALSE(rolledBack);
    EXPECT_TRUE(QFile::exists(journal()));
    // The reader did not disturb the change, which can still commit and remove its own journal.
    EXPECT_TRUE(change.commit().ok());
    EXPECT_FALSE(QFile::exists(journal()));
}

TEST_F(ArchiveChangeTest, AJournalWithoutAWholeHeaderIsDiscarded)
{
    // A journal whose header never became whole was written before the archive was touched.
    const std::vector<uint8_t> before = ReadFileBytes(archive());
    // Twenty bytes of filler stand for a header cut short. The load must delete them, report no
    // rollback and leave the archive's bytes as they were.
    test::WriteFileBytes(journal(), std::vector<uint8_t>(20, 0xAB));
    bool rolledBack = true;
    load(&rolledBack);
    EXPECT_FALSE(rolledBack);
    EXPECT_FALSE(QFile::exists(journal()));
    EXPECT_EQ(ReadFileBytes(archive()), before);
}

// The journal's name lies beside the archive, where anyone who can write to the folder may
// have put something else: it is never followed, written through or waited on.
TEST_F(ArchiveChangeTest, WhatLiesInTheJournalsPlaceIsNeverWrittenThroughOrWaitedOn)
{
    const QString victim = m_dir.path(QStringLiteral("victim.txt"));
    const std::vector<uint8_t> victimBytes(100, 0x5A);
    const std::vector<uint8_t> before = ReadFileBytes(archive());
    const std::string journalPath = journal().toStdString();

    // Each case puts something else under the journal's name; `opens` tells whether the archive
    // must still load with it there.
    struct Case {
        const char *name;
        std::function<void()> make;
        bool opens;  // nothing in it counts: it is only removed
    };
    const Case cases[] = {
        {"a link to another file", [&] { ASSERT_EQ(::symlink(victim.toStdString().c_str(), journalPath.c_str()), 0); }, false},
        {"a link to the archive", [&] { ASSERT_EQ(::symlink(archive().toStdString().c_str(), journalPath.c_str()), 0); }, false},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(journalPath.c_str(), 0600), 0); }, false},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(journal())); }, false},
        {"a second name of another file", [&] { ASSERT_EQ(::link(victim.toStdString().c_str(), journalPath.c_str()), 0); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteFileBytes(victim, victimBytes);
        // Loaded before the obstacle is made, since most cases make a later load fail. The save
        // further down thus has a valid, changed tree and can fail only over what lies in the
        // journal's place.
        ArchiveTree changed = load();
        addFolder(changed, QStringLiteral("new"));
        c.make();
        ArchiveTree tree;
        const NodeTableLoad opened = LoadNodeTable(tree, MakeArchiveRef(archive(), Password));
        EXPECT_EQ(opened.ok(), c.opens) << opened.error.message.toStdString();
        if (!c.opens) {
            // The message has to name the journal's path, so that the user can find what is in the
            // way.
            EXPECT_TRUE(opened.error.message.contains(journal())) << opened.error.message.toStdString();
            EXPECT_FALSE(SaveNodeTable(changed, archive(), {50ms}).ok());
        }
        // Checked in every case, since links lead to the victim or to the archive. For the second
        // name, deleting it must leave the victim's contents intact.
        EXPECT_EQ(ReadFileBytes(victim), victimBytes);
        EXPECT_EQ(ReadFileBytes(archive()), before);
        std::error_code ignored;
        // Removes the name itself, not what a link points to, and frees it for the next case. The
        // error code keeps a failure from throwing.
        std::filesystem::remove(journalPath, ignored);
    }
}

// The journal's name comes from the file a link leads to. If each name had its own journal, a
// crash under one name would go unnoticed when the archive is opened by the other.
TEST_F(ArchiveChangeTest, EveryNameOfAnArchiveFindsTheSameJournal)
{
    const QString link = m_dir.path(QStringLiteral("link.lkbx"));
    ASSERT_TRUE(QFile::link(archive(), link));
    ArchiveChange change(link);
    ASSERT_TRUE(change.begin().ok());
    ASSERT_TRUE(change.awaitJournal().ok());
    EXPECT_TRUE(QFile::exists(journal()));
    EXPECT_FALSE(QFile::exists(link + QStringLiteral("-journal")));
    // Another writer, by the other name, waits for this one.
    ArchiveChange other(archive());
    // The lock belongs to the file, so it holds whichever name the second writer uses.
    EXPECT_EQ(other.begin({50ms}).code, ArchiveErrorCode::Busy);
    EXPECT_TRUE(change.rollback().ok());
    EXPECT_FALSE(QFile::exists(journal()));
}

// Replacing an archive destroys its contents, so it has to take its turn with the writers like a
// change does.
TEST_F(ArchiveChangeTest, AnArchiveIsReplacedOnlyWhenNoChangeOfItIsUnderWay)
{
    addFolder(m_tree, QStringLiteral("kept"));
    ASSERT_TRUE(SaveNodeTable(m_tree, archive()).ok());
    const std::vector<uint8_t> before = ReadFileBytes(archive());
    {
        // Beginning the change is enough to block the replacement; no journal has been waited for
        // and nothing has been written.
        ArchiveChange writer(archive());
        ASSERT_TRUE(writer.begin().ok());
        ArchiveTree fresh;
        EXPECT_EQ(CreateArchive(MakeArchiveRef(archive(), Password), fresh, ExistingFile::Replace, {50ms}).code, ArchiveErrorCode::Busy);
        EXPECT_EQ(ReadFileBytes(archive()), before);
        EXPECT_TRUE(writer.commit().ok());
    }
    ArchiveTree fresh;
    ASSERT_TRUE(CreateArchive(MakeArchiveRef(archive(), Password), fresh, ExistingFile::Replace, {50ms}).ok());
    // The root alone: the new archive does not carry over "kept".
    EXPECT_EQ(load().nodeCount(), 1);
}

} // namespace
} // namespace arkelo
