// Every change of an archive is all or nothing: whatever call of the disk fails, and wherever
// a kill or a power loss stops a change, the next opener finds exactly the old archive or
// exactly the new one.

#include "ArchiveFixtures.h"
#include "FaultyDisk.h"

#include "core/archive/ArchiveChange.h"
#include "core/archive/ArchiveFile.h"
#include "core/archive/ArchiveJournal.h"
#include "core/archive/DeleteNodes.h"
#include "core/import/ImportBatch.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "core/archive/VerifyArchive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>
#include <optional>

namespace arkelo {
namespace {

using test::FaultyDisk;
using test::ReadFileBytes;
using test::WriteFileBytes;

const QString Password = QString::fromUtf16(test::TestPassword);

using Bytes = std::optional<std::vector<uint8_t>>;  // nothing: no file

// Keeps a missing file apart from an empty one, because "no archive" is the old state when a new
// archive is created.
Bytes snapshot(const QString &path)
{
    return QFile::exists(path) ? Bytes(ReadFileBytes(path)) : std::nullopt;
}

// Removes the file first, so a state of "no file" is restored too, not just one with contents.
void restore(const QString &path, const Bytes &bytes)
{
    QFile::remove(path);
    if (bytes)
        WriteFileBytes(path, *bytes);
}

// Returns a value, so it can only record a failed load and not end the test; the caller gets the
// tree either way.
ArchiveTree loaded(const QString &archive)
{
    ArchiveTree tree;
    const NodeTableLoad load = LoadNodeTable(tree, MakeArchiveRef(archive, Password));
    EXPECT_TRUE(load.ok()) << load.error.message.toStdString();
    return tree;
}

// Looks at direct children only and compares names exactly. Null when there is no match, so
// callers ask for names that the setup is known to have created.
ArchiveNode *childNamed(ArchiveNode *parent, const QString &name)
{
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->name() == name)
            return parent->child(i);
    return nullptr;
}

// Encodes the name before adding the node, so a failed encoding leaves the tree as it was. Only
// memory changes; the folder reaches the archive when the table is next written.
ArchiveError addFolder(ArchiveTree &tree, ArchiveNode *parent, const QString &name)
{
    TFileInfo record = NewFolderRecord();
    if (ArchiveError error = EncodeNodeName(name, record, *KeysOfPassword(Password)))
        return error;
    tree.addNode(parent, name, record);
    return {};
}

// One kind of change, described so that it can be repeated many times from the same starting
// bytes.
struct Scenario {
    const char *name;
    // Makes GoogleTest print the scenario's name in place of its raw bytes.
    friend void PrintTo(const Scenario &scenario, std::ostream *os) { *os << scenario.name; }
    // Brings the folder to the state before the change (the archive may be left absent).
    std::function<void(const QString &archive, const QString &folder)> setUp;
    // Gets just paths and builds its own tree on every run, so nothing in memory survives from a
    // run that was interrupted. An ok result is a promise that the new archive stands; the test
    // holds it to that.
    std::function<ArchiveError(const QString &archive, const QString &folder)> change;
};

// Writes the file only if it is absent. A change runs again for each fault, and the later runs
// find their input already in place with the same contents.
QString source(const QString &folder, const QString &name, size_t size, char fill)
{
    const QString path = folder + u'/' + name;
    if (!QFile::exists(path))
        WriteFileBytes(path, std::vector<uint8_t>(size, static_cast<uint8_t>(fill)));
    return path;
}

// An archive with a folder ahead of other nodes, so that a node added to it moves every
// record after it.
void populated(const QString &archive, const QString &folder)
{
    ArchiveTree tree;
    ASSERT_TRUE(CreateArchive(MakeArchiveRef(archive, Password), tree).ok());
    // Only in memory so far; the commit below stores this record together with those of the
    // imported files.
    ASSERT_TRUE(addFolder(tree, tree.root(), QStringLiteral("docs")).ok());
    ImportBatch batch(tree, MakeArchiveRef(archive, Password));
    ASSERT_TRUE(batch.begin().ok());
    // Gives docs a child, so deleting docs has to take a whole subtree with it.
    ASSERT_TRUE(batch.addFile(childNamed(tree.root(), QStringLiteral("docs")), source(folder, QStringLiteral("a.txt"), 3000, 'a')).ok());
    ASSERT_TRUE(batch.addFile(tree.root(), source(folder, QStringLiteral("b.bin"), 70000, 'b')).ok());
    ASSERT_TRUE(batch.commit().ok());
}

// Each entry takes one path that writes to an archive. A new kind of change is covered by adding
// an entry here, since the test works out the number of faults itself.
const Scenario Scenarios[] = {
    {"NewArchive", [](const QString &, const QString &) {},
     [](const QString &archive, const QString &) {
         ArchiveTree tree;
         // Refuse suits this entry because no archive exists before the change.
         return CreateArchive(MakeArchiveRef(archive, Password), tree, ExistingFile::Refuse);
     }},
    {"ReplacedArchive", populated,
     [](const QString &archive, const QString &) {
         ArchiveTree tree;
         // Here an archive with content is in the way, and it must survive whole until the new one
         // takes its place.
         return CreateArchive(MakeArchiveRef(archive, Password), tree, ExistingFile::Replace);
     }},
    {"NewFolderMovingLaterRecords", populated,
     [](const QString &archive, const QString &) {
         ArchiveTree tree = loaded(archive);
         if (ArchiveError error = addFolder(tree, childNamed(tree.root(), QStringLiteral("docs")), QStringLiteral("new")))
             return error;
         // The new folder's record lands before that of b.bin, which has to move; a change stopped
         // halfway could otherwise leave a record doubled or lost.
         return SaveNodeTable(tree, archive);
     }},
    {"Rename", populated,
     [](const QString &archive, const QString &) {
         ArchiveTree tree = loaded(archive);
         ArchiveNode *node = childNamed(tree.root(), QStringLiteral("b.bin"));
         // Long enough for the record's new bytes to span two sectors, which a power loss may tear.
         node->setName(QString(200, u'r') + QStringLiteral(".bin"));
         // The record holds its own encoded name, so setting the node's name is not enough: the
         // new name must be encoded into the record before the table is saved.
         if (ArchiveError error = EncodeNodeName(node->name(), node->info(), *KeysOfPassword(Password)))
             return error;
         return SaveNodeTable(tree, archive);
     }},
    {"ImportBatch", populated,
     [](const QString &archive, const QString &folder) {
         ArchiveTree tree = loaded(archive);
         ImportBatch batch(tree, MakeArchiveRef(archive, Password));
         if (ArchiveError error = batch.begin())
             return error;
         // Two files in one batch, so a fault can also fall between them; the archive must never
         // end up with just the first. The larger one is a byte over 1048560 and so needs padding.
         const std::pair<const char *, size_t> files[] = {{"c.txt", 1048561}, {"d.txt", 10}};
         for (const auto &[name, size] : files)
             if (ArchiveError error = batch.addFile(childNamed(tree.root(), QStringLiteral("docs")),
                                                    source(folder, QString::fromLatin1(name), size, 'c')))
                 return error;
         return batch.commit();
     }},
    {"DeleteMixedSelection", populated,
     [](const QString &archive, const QString &) {
         ArchiveTree tree = loaded(archive);
         ArchiveNode *docs = childNamed(tree.root(), QStringLiteral("docs"));
         // The selection overlaps: a.txt is chosen along with the folder that holds it. Together
         // with b.bin this covers every node below the root.
         const std::vector<ArchiveNode *> selected{childNamed(docs, QStringLiteral("a.txt")), docs,
                                                   childNamed(tree.root(), QStringLiteral("b.bin"))};
         Deletion deletion;
         // Planning comes first, and an error there returns before the archive is touched.
         if (ArchiveError error = PlanDeletion(selected, deletion))
             return error;
         return DeleteNodes(tree, deletion, archive);
     }},
    {"AbortedImportBatch", populated,
     [](const QString &archive, const QString &folder) {
         ArchiveTree tree = loaded(archive);
         ImportBatch batch(tree, MakeArchiveRef(archive, Password));
         if (ArchiveError error = batch.begin())
             return error;
         if (ArchiveError error = batch.addFile(tree.root(), source(folder, QStringLiteral("e.txt"), 5000, 'e')))
             return error;
         // An undone batch is a change as well: it writes to the archive and takes that back, and
         // a fault during the rollback must be as harmless as one during the import.
         return batch.rollback();
     }},
};

class CrashSafetyTest : public ::testing::TestWithParam<Scenario> {
protected:
    QString archive() const { return m_dir.path(QStringLiteral("c.lkbx")); }
    QString folder() const { return QFileInfo(archive()).absolutePath(); }

    // The archive as the next opener finds it: a crashed change rolled back first.
    Bytes reopened()
    {
        // Recovery has to run before the file is read, since the bytes may be half changed until
        // then. Afterwards no journal may remain, or a later opener could act on it again.
        const ArchiveRecovery recovery = RecoverArchive(archive());
        EXPECT_TRUE(recovery.error.ok()) << recovery.error.message.toStdString();
        EXPECT_FALSE(QFile::exists(archive() + QStringLiteral("-journal")));
        return snapshot(archive());
    }

    test::TempDir m_dir;
};

// Runs the change once without faults to learn its end state and its number of disk calls, then
// repeats it from the same start with a fault at each of those calls. After every run the
// recovered archive is compared byte for byte with the two permitted states.
TEST_P(CrashSafetyTest, EveryFailedCallKillAndPowerLossLeavesTheOldOrTheNewArchive)
{
    const Scenario &scenario = GetParam();
    scenario.setUp(archive(), folder());
    // Holds nothing for the new archive scenario, where a missing file is the correct old state.
    const Bytes before = snapshot(archive());

    int calls = 0;
    {
        FaultyDisk disk;
        ASSERT_TRUE(scenario.change(archive(), folder()).ok());
        // Sets the range of the fault loop below, so it must be read after the change has
        // finished.
        calls = disk.calls();
        // What a change reports as done has reached the disk.
        disk.losePower(1);
    }
    // Called after the block has ended, so recovery runs when the test disk is gone.
    const Bytes after = reopened();
    ASSERT_TRUE(after.has_value());
    // One check here is enough, since later runs that reach the new state are compared with these
    // same bytes.
    EXPECT_TRUE(VerifyArchive(MakeArchiveRef(archive(), Password)).ok());
    // Guards the loops: if the change had bypassed the test disk, no call would be counted and the
    // test would pass without trying a fault.
    ASSERT_GT(calls, 3);

    struct Case {
        FaultyDisk::Fault fault;
        int error;
        int powerLossSeeds;
    };
    // The last number is the highest power-loss seed, and seed 0 means no power loss. Each call is
    // thus tried 1 + 1 + 1 + 4 = 7 times, so a change of 10 calls runs 70 times.
    const Case cases[] = {{FaultyDisk::Fault::Fail, ENOSPC, 0}, {FaultyDisk::Fault::Fail, EIO, 0}, {FaultyDisk::Fault::Stop, EIO, 0},
                          {FaultyDisk::Fault::Stop, EIO, 3}};
    for (const Case &c : cases) {
        for (int call = 0; call < calls; ++call) {
            for (int seed = 0; seed <= c.powerLossSeeds; ++seed) {
                SCOPED_TRACE(testing::Message() << "fault " << int(c.fault) << " errno " << c.error << " at call " << call
                                                << " power-loss seed " << seed);
                // Every run starts from the old bytes; otherwise a run that went through would
                // become the starting point of the next.
                restore(archive(), before);
                bool reportedDone = false;
                {
                    FaultyDisk disk;
                    // Call numbers count from 0, so the loop reaches the last call counted in the
                    // clean run.
                    disk.arm(c.fault, call, c.error);
                    reportedDone = scenario.change(archive(), folder()).ok();
                    // Happens while the disk object still exists and after the change has
                    // returned, so even a change that reported success must withstand it.
                    if (seed > 0)
                        disk.losePower(static_cast<uint32_t>(seed));
                }
                const Bytes found = reopened();
                // Success allows only the new state. After an error both are accepted, as the
                // fault may strike once the new archive is already in place.
                if (reportedDone)
                    EXPECT_TRUE(found == after) << "a change reported as done did not stand";
                else
                    EXPECT_TRUE(found == before || found == after) << "neither the old nor the new archive";
                // A failed call returns to the change, which can still tidy up after itself; a
                // stopped one gives it no such chance.
                if (c.fault == FaultyDisk::Fault::Fail) {
                    // Only a kill may leave a hidden temporary file behind.
                    const QStringList hidden = QDir(folder()).entryList({QStringLiteral(".*.new-*")}, QDir::Hidden | QDir::Files);
                    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u' ').toStdString();
                }
            }
        }
    }
}

// The scenario's name becomes part of the test name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Changes, CrashSafetyTest, ::testing::ValuesIn(Scenarios),
                         [](const ::testing::TestParamInfo<Scenario> &param) { return std::string(param.param.name); });

} // namespace
} // namespace arkelo
