// Deleting from an archive: what is left reads back byte for byte, nothing of a deleted node
// stays readable in the table, its content becomes unused space, and a refused delete
// changes neither the file nor the tree.

#include "ArchiveFixtures.h"
#include "TestData.h"

#include "core/archive/ArchiveFile.h"
#include "core/archive/DeleteNodes.h"
#include "core/archive/ItemContent.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "core/archive/UnusedSpace.h"
#include "core/import/ImportBatch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <map>

#include <unistd.h>

namespace arkelo {
namespace {

using namespace std::chrono_literals;
using test::ReadFileBytes;
using test::ReadI64;

const QString Password = QString::fromUtf16(test::TestPassword);

// Joins the names from just below the root down to the node, so c.bin gives "docs/sub/c.bin". The
// root has no parent, so its own name is left out and its path is the empty string, which is why
// the expected lists below begin with "".
QString pathOf(const ArchiveNode *node)
{
    QStringList names;
    for (const ArchiveNode *n = node; n && n->parent(); n = n->parent())
        names.prepend(n->name());
    return names.join(u'/');
}

// The paths come in pre-order, so comparing two of these lists checks the order and nesting of the
// nodes as well as their presence.
QStringList pathsOf(const ArchiveTree &tree)
{
    QStringList paths;
    for (const ArchiveNode *node : tree.preOrder())
        paths << pathOf(node);
    return paths;
}

// A linear search that rebuilds each node's path. The empty path finds the root, and a path that
// matches nothing gives null, which the caller has to check.
ArchiveNode *nodeAt(const ArchiveTree &tree, const QString &path)
{
    for (ArchiveNode *node : tree.preOrder())
        if (pathOf(node) == path)
            return node;
    return nullptr;
}

// gtest builds a new fixture for each test, so each starts with its own directory and a newly
// imported archive and may damage or replace the file freely.
class DeleteNodesTest : public ::testing::Test {
protected:
    // root: docs/{a.txt, sub/{c.bin}, d.txt}, e.bin, f.txt
    void SetUp() override
    {
        ArchiveTree tree;
        ASSERT_TRUE(CreateArchive(MakeArchiveRef(archive(), Password), tree).ok());
        // A parent has to come before its children here, because nodeAt() looks it up in the tree
        // built so far: "docs/sub" splits into the parent path "docs" and the name "sub".
        for (const char *folder : {"docs", "docs/sub"}) {
            const QString path = QString::fromLatin1(folder);
            ArchiveNode *parent = path.contains(u'/') ? nodeAt(tree, path.section(u'/', 0, -2)) : tree.root();
            TFileInfo record = NewFolderRecord();
            ASSERT_TRUE(EncodeNodeName(path.section(u'/', -1), record, *KeysOfPassword(Password)).ok());
            tree.addNode(parent, path.section(u'/', -1), record);
        }
        ASSERT_TRUE(SaveNodeTable(tree, archive()).ok());
        // The sizes all differ and each file gets its own seed below, so an item that read back
        // another one's content would be noticed.
        const std::pair<const char *, size_t> files[] = {
            {"docs/a.txt", 3000}, {"docs/sub/c.bin", 70000}, {"docs/d.txt", 10}, {"e.bin", 1048561}, {"f.txt", 5}};
        ImportBatch batch(tree, MakeArchiveRef(archive(), Password));
        ASSERT_TRUE(batch.begin().ok());
        uint32_t seed = 1;
        for (const auto &[name, size] : files) {
            const QString path = QString::fromLatin1(name);
            // The imported node is named after its source file, so the source carries only the
            // last part of the path. All sources share one flat directory, which works as long as
            // those last parts differ.
            const QString source = m_dir.path(path.section(u'/', -1));
            // The key is the path inside the archive, the same string pathOf() gives for the node
            // after a reload.
            m_contents[path] = test::RandomBytes(size, seed++);
            test::WriteFileBytes(source, m_contents[path]);
            ArchiveNode *parent = path.contains(u'/') ? nodeAt(tree, path.section(u'/', 0, -2)) : tree.root();
            ASSERT_TRUE(batch.addFile(parent, source).ok());
        }
        ASSERT_TRUE(batch.commit().ok());
    }

    QString archive() const { return m_dir.path(QStringLiteral("d.lkbx")); }

    // A table that loads with damage fails the test just as an error does. The tree is returned
    // either way, since EXPECT records the failure and goes on.
    ArchiveTree load() const
    {
        ArchiveTree tree;
        const NodeTableLoad load = LoadNodeTable(tree, MakeArchiveRef(archive(), Password));
        EXPECT_TRUE(load.ok() && !load.damage) << load.error.message.toStdString() << load.damage.message.toStdString();
        return tree;
    }

    // Turns paths into nodes and has PlanDeletion() work out what goes. EXPECT is used because
    // ASSERT only compiles in functions that return void.
    Deletion plan(const ArchiveTree &tree, const QStringList &paths) const
    {
        std::vector<ArchiveNode *> selected;
        for (const QString &path : paths) {
            selected.push_back(nodeAt(tree, path));
            EXPECT_NE(selected.back(), nullptr) << path.toStdString();
        }
        Deletion deletion;
        EXPECT_TRUE(PlanDeletion(selected, deletion).ok());
        return deletion;
    }

    test::TempDir m_dir;
    std::map<QString, std::vector<uint8_t>> m_contents;
};

// Each case starts from the same archive bytes, deletes through the tree in memory, then checks
// three things against each other: that tree, a second tree loaded from the file, and the raw
// bytes of the table.
TEST_F(DeleteNodesTest, WhatIsLeftReadsBackAndNothingOfTheDeletedStaysInTheTable)
{
    // The counts cover whole subtrees. Selecting docs takes a.txt, c.bin and d.txt, which makes 3
    // items, and docs and sub, which makes 2 folders. The mixed selection takes c.bin and f.txt as
    // items and sub as its one folder.
    const struct {
        const char *what;
        QStringList selected;
        int items, folders;
        std::vector<const char *> left;
    } cases[] = {
        {"an item", {QStringLiteral("docs/a.txt")}, 1, 0,
         {"", "docs", "docs/sub", "docs/sub/c.bin", "docs/d.txt", "e.bin", "f.txt"}},
        {"a folder tree", {QStringLiteral("docs")}, 3, 2, {"", "e.bin", "f.txt"}},
        // An item inside a selected folder counts once, and so does a folder selected twice.
        {"a mixed selection",
         {QStringLiteral("docs/sub/c.bin"), QStringLiteral("docs/sub"), QStringLiteral("f.txt"), QStringLiteral("docs/sub")},
         2, 1, {"", "docs", "docs/a.txt", "docs/d.txt", "e.bin"}},
    };
    const std::vector<uint8_t> original = ReadFileBytes(archive());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(archive(), original);
        ArchiveTree tree = load();
        const int countBefore = tree.nodeCount();
        const int64_t fileSize = QFileInfo(archive()).size();
        const int64_t unusedBefore = UnusedBytes(tree, fileSize);
        // A new import leaves no gap in the payload, so unused bytes found after the delete can
        // only come from the deleted items.
        ASSERT_EQ(unusedBefore, 0);

        const Deletion deletion = plan(tree, c.selected);
        EXPECT_EQ(deletion.items, c.items);
        EXPECT_EQ(deletion.folders, c.folders);
        int64_t plainSize = 0, storedSize = 0;
        // The name bytes are copied before the delete, so the search further down does not depend
        // on what is left in the nodes' records. They are the name as the record stores it, not
        // the plain text of name().
        std::vector<std::vector<uint8_t>> deletedNames;
        std::vector<const ArchiveNode *> deletedNodes;
        // deletion.nodes holds only the tops of the deleted subtrees, so their descendants have to
        // be collected here.
        for (ArchiveNode *top : deletion.nodes)
            for (const ArchiveNode *node : ArchiveTree::subtree(top)) {
                deletedNodes.push_back(node);
                const TFileInfo &info = node->info();
                deletedNames.emplace_back(info.Text, info.Text + info.TextLen);
                if (node->isItem()) {
                    plainSize += info.FileSize;
                    // An item can have up to three stored regions. The size of an absent thumbnail
                    // or video photo may be negative, and without the clamp it would be subtracted
                    // from the sum.
                    storedSize += info.FileEncryptSize + std::max(info.ThumbEncryptSize, 0)
                                  + std::max(info.VideoPhotoEncryptSize, 0);
                }
            }
        EXPECT_EQ(deletion.plainSize, plainSize);

        ASSERT_TRUE(DeleteNodes(tree, deletion, archive()).ok());
        EXPECT_FALSE(QFile::exists(archive() + QStringLiteral("-journal")));
        // These pointers are read after the delete, so a deleted node has to stay allocated and be
        // marked as removed rather than freed.
        for (const ArchiveNode *node : deletedNodes)
            EXPECT_TRUE(node->removed());
        QStringList left;
        for (const char *path : c.left)
            left << QString::fromLatin1(path);
        EXPECT_EQ(pathsOf(tree), left);

        // The file: the same tree, each item's content as it was imported.
        ArchiveTree reloaded = load();
        // This tree comes from the file alone, so it shows that the delete reached the disk and
        // not just the tree in memory.
        EXPECT_EQ(pathsOf(reloaded), left);
        for (const ArchiveNode *node : reloaded.preOrder()) {
            if (!node->isItem())
                continue;
            QByteArray content;
            ASSERT_TRUE(DecryptItemToMemory(MakeArchiveRef(archive(), Password), node->info(), content).ok());
            const std::vector<uint8_t> &expected = m_contents[pathOf(node)];
            EXPECT_EQ(std::vector<uint8_t>(content.begin(), content.end()), expected) << pathOf(node).toStdString();
        }

        // The table: NodeCount shrunk, the freed slots zero, no deleted name anywhere in it.
        const std::vector<uint8_t> bytes = ReadFileBytes(archive());
        // The file keeps its length: deleting frees payload bytes inside it but does not shorten
        // it.
        ASSERT_EQ(static_cast<int64_t>(bytes.size()), fileSize);
        const int countAfter = static_cast<int>(ReadI64(bytes, 16));
        EXPECT_EQ(countAfter, countBefore - c.items - c.folders);
        // The live records are packed at the front of the table. Deleting docs takes the count
        // from 8 nodes, the root included, to 3, so slots 3 to 7 must hold nothing but zeros.
        EXPECT_TRUE(std::all_of(bytes.begin() + NodeTablePosition + countAfter * FileInfoSize,
                                bytes.begin() + NodeTablePosition + countBefore * FileInfoSize, [](uint8_t b) { return b == 0; }));
        const auto table = bytes.begin() + NodeTablePosition;
        // The whole table area is searched, not just the slots in use, so a copy left behind by
        // moving records would be found too. std::search returns the end of the range when there
        // is no match.
        for (const std::vector<uint8_t> &name : deletedNames)
            EXPECT_EQ(std::search(table, table + NodeTableAreaSize, name.begin(), name.end()), table + NodeTableAreaSize);

        // Unused space was 0 before, so it must now equal the stored size of the deleted items
        // exactly. The reloaded tree and the one the delete worked on must agree on it.
        EXPECT_EQ(UnusedBytes(reloaded, fileSize), storedSize);
        EXPECT_EQ(UnusedBytes(tree, fileSize), storedSize);
        // The tree goes on being the file's: a later change is not refused as another program's.
        TFileInfo record = NewFolderRecord();
        ASSERT_TRUE(EncodeNodeName(QStringLiteral("later"), record, *KeysOfPassword(Password)).ok());
        tree.addNode(tree.root(), QStringLiteral("later"), record);
        EXPECT_TRUE(SaveNodeTable(tree, archive()).ok());
    }
}

// A refused delete leaves the file and the tree in memory as they were.
TEST_F(DeleteNodesTest, RefusalsChangeNothing)
{
    // The second name has to be gone before the next case, or that delete would be refused for the
    // link instead of for the changed table.
    const QString second = m_dir.path(QStringLiteral("second.lkbx"));
    // Declared outside the cases so that the stream, and the lock it holds, outlives arrange() and
    // lasts until undo() resets it.
    std::unique_ptr<FileStream> otherWriter;
    const struct {
        const char *what;
        std::function<void()> arrange;
        std::function<void()> undo;
        ArchiveErrorCode code;
    } cases[] = {
        {"another writer",
         [&] {
             otherWriter = std::make_unique<FileStream>(archive().toStdString(), FileStream::Mode::ReadWrite);
             // The other writer is a second stream in this same process, so the case relies on the
             // lock keeping two streams apart and not only two processes.
             ASSERT_TRUE(otherWriter->tryLock(WriterLockByte, FileStream::LockKind::Exclusive));
         },
         [&] { otherWriter.reset(); }, ArchiveErrorCode::Busy},
        {"a second name (hard link)",
         [&] { ASSERT_EQ(::link(QFile::encodeName(archive()).constData(), QFile::encodeName(second).constData()), 0); },
         [&] { ASSERT_TRUE(QFile::remove(second)); }, ArchiveErrorCode::FileSystem},
        {"a table another program changed",
         [&] {
             // Saves a new folder through a tree of its own, so the tree the test loaded earlier
             // no longer matches the table on disk.
             ArchiveTree other = load();
             TFileInfo record = NewFolderRecord();
             ASSERT_TRUE(EncodeNodeName(QStringLiteral("theirs"), record, *KeysOfPassword(Password)).ok());
             other.addNode(other.root(), QStringLiteral("theirs"), record);
             ASSERT_TRUE(SaveNodeTable(other, archive()).ok());
         },
         [] {}, ArchiveErrorCode::ChangedOnDisk},
    };
    const std::vector<uint8_t> original = ReadFileBytes(archive());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(archive(), original);
        // The tree is loaded and the deletion planned before arrange() runs. Loaded afterwards,
        // the tree would already include the other program's change and there would be nothing to
        // refuse.
        ArchiveTree tree = load();
        const QStringList pathsBefore = pathsOf(tree);
        const Deletion deletion = plan(tree, {QStringLiteral("docs"), QStringLiteral("e.bin")});
        c.arrange();
        // Taken after arrange(), since the last case changes the file itself. The delete must
        // leave these bytes alone, not the original ones.
        const std::vector<uint8_t> arranged = ReadFileBytes(archive());
        EXPECT_EQ(DeleteNodes(tree, deletion, archive(), {50ms}).code, c.code);
        EXPECT_EQ(ReadFileBytes(archive()), arranged);
        EXPECT_FALSE(QFile::exists(archive() + QStringLiteral("-journal")));
        EXPECT_EQ(pathsOf(tree), pathsBefore);
        EXPECT_EQ(tree.nodeCount(), static_cast<int>(pathsBefore.size()));
        c.undo();
    }
}

// One forbidden node refuses the whole selection: f.txt could be deleted and comes first, yet the
// plan stays empty.
TEST_F(DeleteNodesTest, TheRootIsNeverDeleted)
{
    ArchiveTree tree = load();
    std::vector<ArchiveNode *> selected{nodeAt(tree, QStringLiteral("f.txt")), tree.root()};
    Deletion deletion;
    EXPECT_EQ(PlanDeletion(selected, deletion).code, ArchiveErrorCode::Unsupported);
    EXPECT_TRUE(deletion.empty());
}

// Unused bytes are the payload area less the union of the regions live items name.
TEST(UnusedSpaceTest, CountsThePayloadNoLiveRegionCovers)
{
    // Makes a record with a main region only. The video photo is marked absent with -1, and the
    // thumbnail fields stay zero from the initialisation.
    const auto item = [](int64_t position, int64_t size) {
        TFileInfo info{};
        info.ImageIndex = int32_t(ItemKind::Other);
        info.FilePostion = position;
        info.FileEncryptSize = size;
        info.VideoPhotoPostion = -1;
        info.VideoPhotoEncryptSize = -1;
        return info;
    };
    // Positions are written relative to the start of the payload, so d + 300 is payload byte 300.
    const int64_t d = DataStartPosition;
    // With a gap, 500 payload bytes less two regions of 100 leave 300. Overlapping regions cover 0
    // to 200 and 100 to 300, together all 300 bytes. The region past the end is cut to 100 to 300
    // and leaves the first 100. The one starting 50 bytes before the payload covers only its first
    // 50 bytes of 100.
    const struct {
        const char *what;
        std::vector<TFileInfo> items;
        int64_t fileSize;
        int64_t unused;
    } cases[] = {
        {"no payload", {}, d, 0},
        {"nothing names the payload", {}, d + 500, 500},
        {"two regions with a gap", {item(d, 100), item(d + 300, 100)}, d + 500, 300},
        {"overlapping regions count once", {item(d, 200), item(d + 100, 200)}, d + 300, 0},
        {"a region past the end counts to the end", {item(d + 100, 1000)}, d + 300, 100},
        {"a region inside the table counts only in the payload", {item(d - 50, 100)}, d + 100, 50},
        {"a folder names nothing", {[] { TFileInfo f = NewFolderRecord(); return f; }()}, d + 10, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // No archive file is needed, because UnusedBytes() works from the tree's records and the
        // file size it is given.
        ArchiveTree tree;
        TFileInfo root = NewFolderRecord();
        root.ImageIndex = int32_t(ItemKind::ArchiveRoot);
        ArchiveNode *top = tree.addNode(nullptr, QStringLiteral("r"), root);
        for (const TFileInfo &info : c.items)
            tree.addNode(top, QStringLiteral("x"), info);
        EXPECT_EQ(UnusedBytes(tree, c.fileSize), c.unused);
    }
}

} // namespace
} // namespace arkelo
