/*
 * Checks how an archive's node table is created, loaded and saved, against exact byte positions
 * and messages. Most tests craft a file from records, load it into the fixture's tree and compare
 * the tree's shape with what the records' levels describe. The table is a 272-byte header followed
 * by 20000 slots of 680 bytes, in pre-order. A damaged header is refused before the tree changes,
 * while damage in a record keeps the nodes placed before it. Saving goes the other way and takes
 * each level from the node's depth in the tree.
 */
#include "ArchiveFixtures.h"

#include "core/archive/ArchiveFile.h"
#include "core/archive/ItemContent.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "core/crypto/PasswordDigest.h"

#include <gtest/gtest.h>

#include <QFile>

#include <limits>

namespace arkelo {
namespace {

using test::CraftArchive;
using test::FolderAt;
using test::ReadFileBytes;
using test::ReadI32;
using test::ReadI64;
using test::ReadU16;
using test::WriteFileBytes;
using test::WriteI64;

const QString Password = QString::fromUtf16(test::TestPassword);

// The tree as nested names: "root(A(A1,A2),B),C".
std::string shape(const ArchiveNode *node)
{
    std::string text = node->name().toStdString();
    if (node->childCount() > 0) {
        text += '(';
        for (int i = 0; i < node->childCount(); ++i) {
            if (i)
                text += ',';
            // Goes one call deeper for each level, so it suits small trees only. The test with
            // 20000 levels walks preOrder() instead.
            text += shape(node->child(i));
        }
        text += ')';
    }
    return text;
}

// Top-level nodes are joined by commas without brackets around them, and an empty tree gives an
// empty text.
std::string shape(const ArchiveTree &tree)
{
    std::string text;
    for (int i = 0; i < tree.topLevelCount(); ++i) {
        if (i)
            text += ',';
        text += shape(tree.topLevel(i));
    }
    return text;
}

// A crafted file and what loading it must give.
struct LoadCase {
    const char *what;
    std::vector<uint8_t> bytes;
    ArchiveErrorCode code;
    // Compared in full, with the node number in it; empty where the load succeeds.
    const char *message;
    int nodesKept;  // -1: refused before the tree was touched
    // The record at which a load ended early but with success, or -1 if none did.
    int stoppedAt = -1;
};

class NodeTableTest : public ::testing::Test {
protected:
    QString archivePath() const { return m_dir.path(QStringLiteral("photos.lkbx")); }

    // With the default of -1 the header gets the number of records given. A smaller count hides
    // the later records from the load. A stored count of -1 cannot be asked for here, so the test
    // of odd counts writes it into the bytes itself.
    NodeTableLoad loadCrafted(const std::vector<TFileInfo> &records, int64_t nodeCount = -1)
    {
        WriteFileBytes(archivePath(), CraftArchive(records, nodeCount));
        return LoadNodeTable(m_tree, MakeArchiveRef(archivePath(), Password));
    }

    test::TempDir m_dir;
    // Each test gets its own, but several loads within one test share it, and a load that passes
    // the header check replaces what it holds.
    ArchiveTree m_tree;
};

TEST_F(NodeTableTest, NewArchiveHasTheFormatsLayout)
{
    ASSERT_TRUE(CreateArchive(MakeArchiveRef(archivePath(), Password), m_tree).ok());
    const std::vector<uint8_t> bytes = ReadFileBytes(archivePath());
    // 272 + 20000 * 680: a new file already has room for every slot, so its size does not depend
    // on the number of nodes.
    ASSERT_EQ(bytes.size(), 13600272u);
    EXPECT_EQ(ReadI64(bytes, 16), 1);
    EXPECT_EQ(ReadI64(bytes, 24), 272);
    EXPECT_EQ(ReadI64(bytes, 32), 13600272);
    EXPECT_EQ(ReadI64(bytes, 56), 1000);
    const std::string digest = MakePasswordDigest(Password.toStdU16String());
    // The digest is stored as 32 two-byte characters, from offset 82 up to 146.
    for (size_t i = 0; i < 32; ++i)
        EXPECT_EQ(ReadU16(bytes, 82 + 2 * i), digest[i]);

    // The root record in the first slot: Level 0, kind 0, Duration 0, payload fields -1.
    EXPECT_EQ(ReadI32(bytes, 272 + 0), 0);
    EXPECT_EQ(ReadI32(bytes, 272 + 4), 0);
    EXPECT_EQ(ReadI64(bytes, 272 + 16), 0);
    EXPECT_EQ(ReadI64(bytes, 272 + 24), -1);
    EXPECT_EQ(ReadI32(bytes, 272 + 84), -1);
    EXPECT_EQ(static_cast<uint32_t>(ReadI32(bytes, 272 + 88)), 0xFFFFFFFFu);
    EXPECT_EQ(ReadU16(bytes, 272 + 92), 8 + 16 * 2);  // "photos.lkbx": 11 units, 22 bytes
    EXPECT_TRUE(std::all_of(bytes.begin() + 272 + 680, bytes.end(), [](uint8_t b) { return b == 0; }));

    ASSERT_EQ(m_tree.nodeCount(), 1);
    EXPECT_EQ(m_tree.root()->name(), QStringLiteral("photos.lkbx"));
    // A second, empty tree shows that the name comes from the file and not from the tree that
    // CreateArchive filled.
    ArchiveTree reopened;
    ASSERT_TRUE(LoadNodeTable(reopened, MakeArchiveRef(archivePath(), Password)).ok());
    EXPECT_EQ(shape(reopened), "photos.lkbx");
}

TEST_F(NodeTableTest, CreateCanRefuseAnExistingFile)
{
    WriteFileBytes(archivePath(), {1, 2, 3});
    // Refusing must leave the old content alone, which the three bytes show; Replace then succeeds
    // on the same path.
    EXPECT_EQ(CreateArchive(MakeArchiveRef(archivePath(), Password), m_tree, ExistingFile::Refuse).code, ArchiveErrorCode::FileSystem);
    EXPECT_EQ(ReadFileBytes(archivePath()).size(), 3u);
    EXPECT_TRUE(CreateArchive(MakeArchiveRef(archivePath(), Password), m_tree, ExistingFile::Replace).ok());
}

TEST_F(NodeTableTest, PasswordCheckComparesDigestsIgnoringCase)
{
    ASSERT_TRUE(CreateArchive(MakeArchiveRef(archivePath(), QString::fromUtf16(u"Pässword")), m_tree).ok());
    EXPECT_TRUE(CheckArchivePassword(MakeArchiveRef(archivePath(), QString::fromUtf16(u"Pässword"))));
    EXPECT_FALSE(CheckArchivePassword(MakeArchiveRef(archivePath(), QString::fromUtf16(u"pässword"))));
    // Characters outside ASCII all become '?' in the digest.
    EXPECT_TRUE(CheckArchivePassword(MakeArchiveRef(archivePath(), QString::fromUtf16(u"P密ssword"))));

    // A stored digest in lower case still matches; a first 16 bytes that are not the
    // signature do not matter.
    std::vector<uint8_t> bytes = ReadFileBytes(archivePath());
    // Steps over the low byte of each two-byte character. Adding 32 turns A to F into a to f and
    // leaves the digits as they are.
    for (size_t i = 82; i < 146; i += 2)
        if (bytes[i] >= 'A' && bytes[i] <= 'F')
            bytes[i] = static_cast<uint8_t>(bytes[i] + 32);
    std::fill(bytes.begin(), bytes.begin() + 16, uint8_t{0x11});
    WriteFileBytes(archivePath(), bytes);
    EXPECT_TRUE(CheckArchivePassword(MakeArchiveRef(archivePath(), QString::fromUtf16(u"Pässword"))));

    // One byte less than the header. The check answers no for this and for a missing file, so its
    // result alone does not tell a wrong password from an unreadable archive.
    bytes.resize(271);
    WriteFileBytes(archivePath(), bytes);
    EXPECT_FALSE(CheckArchivePassword(MakeArchiveRef(archivePath(), QString::fromUtf16(u"Pässword"))));
    EXPECT_FALSE(CheckArchivePassword(MakeArchiveRef(m_dir.path(QStringLiteral("missing.lkbx")), Password)));
}

TEST_F(NodeTableTest, HeaderCheckTellsAWrongPasswordFromAFileThatIsNoArchive)
{
    ASSERT_TRUE(CreateArchive(MakeArchiveRef(archivePath(), Password), m_tree).ok());
    const std::vector<uint8_t> good = ReadFileBytes(archivePath());
    std::vector<uint8_t> noSignature = good;
    std::fill(noSignature.begin(), noSignature.begin() + 16, uint8_t{0});
    std::vector<uint8_t> neither = noSignature;
    // No hexadecimal digit, so the stored digest can match no password.
    neither[82] = 'x';
    // Either the signature or a matching digest is enough to take the file for an archive.
    // WrongPassword is given only when the signature is right, since without it nothing shows that
    // the file is one. The size must cover the whole table, so the header alone or a file one byte
    // short is refused even with both correct.
    const struct {
        const char *what;
        std::vector<uint8_t> bytes;
        QString password;
        ArchiveErrorCode code;
    } cases[] = {
        {"sound", good, Password, ArchiveErrorCode::None},
        {"other password", good, QStringLiteral("other"), ArchiveErrorCode::WrongPassword},
        {"signature wrong, digest right", noSignature, Password, ArchiveErrorCode::None},
        {"signature and digest wrong", neither, Password, ArchiveErrorCode::NotAnArchive},
        {"signature wrong, other password", noSignature, QStringLiteral("other"), ArchiveErrorCode::NotAnArchive},
        {"header only", {good.begin(), good.begin() + 272}, Password, ArchiveErrorCode::NotAnArchive},
        {"one byte short", {good.begin(), good.end() - 1}, Password, ArchiveErrorCode::NotAnArchive},
        {"shorter than a header", {good.begin(), good.begin() + 100}, Password, ArchiveErrorCode::NotAnArchive},
    };
    for (const auto &c : cases) {
        WriteFileBytes(archivePath(), c.bytes);
        EXPECT_EQ(CheckArchiveHeader(MakeArchiveRef(archivePath(), c.password)).code, c.code) << c.what;
    }
    EXPECT_EQ(CheckArchiveHeader(MakeArchiveRef(m_dir.path(QStringLiteral("missing.lkbx")), Password)).code, ArchiveErrorCode::FileSystem);
}

TEST_F(NodeTableTest, LevelsPlaceNodesInPreOrder)
{
    // A record becomes a child of the latest node one level above it. A2 at level 2 goes under A
    // and not under A1, B at level 1 returns to the root, and a later level 0 starts another
    // top-level node.
    const NodeTableLoad load = loadCrafted({FolderAt(0, QStringLiteral("root")), FolderAt(1, QStringLiteral("A")),
                                            FolderAt(2, QStringLiteral("A1")), FolderAt(2, QStringLiteral("A2")),
                                            FolderAt(1, QStringLiteral("B")), FolderAt(0, QStringLiteral("second"))});
    ASSERT_TRUE(load.ok()) << load.error.message.toStdString();
    EXPECT_EQ(shape(m_tree), "root(A(A1,A2),B),second");
    EXPECT_EQ(m_tree.nodeCount(), 6);
    EXPECT_EQ(m_tree.root()->child(0)->child(1)->depth(), 2);
    EXPECT_EQ(m_tree.root()->child(0)->info().LargeIndex, -1);

    // Walking the tree gives the records' order in the file again, which saving depends on.
    std::string order;
    for (const ArchiveNode *node : m_tree.preOrder())
        order += node->name().toStdString() + " ";
    EXPECT_EQ(order, "root A A1 A2 B second ");
}

TEST_F(NodeTableTest, LevelJumpStopsWithSuccess)
{
    // After A at level 1 a record may be at level 2 at most, so level 3 has no parent. The load
    // ends there without an error, and B is left out although its own level would fit.
    const NodeTableLoad load = loadCrafted({FolderAt(0, QStringLiteral("root")), FolderAt(1, QStringLiteral("A")),
                                            FolderAt(3, QStringLiteral("deep")), FolderAt(1, QStringLiteral("B"))});
    EXPECT_TRUE(load.ok());
    EXPECT_EQ(load.stoppedAtRecord, 2);
    EXPECT_EQ(shape(m_tree), "root(A)");
}

TEST_F(NodeTableTest, RootTotalComesWithTheLoadAsTheWalkGivesIt)
{
    const auto folder = [](int32_t level) { return FolderAt(level, QStringLiteral("f")); };
    const auto item = [](int32_t level, int64_t encryptSize) {
        TFileInfo info = FolderAt(level, QStringLiteral("i"));
        // ImageIndex holds the kind. With the kind of a photo the record counts as an item, so its
        // encrypted size enters the total.
        info.ImageIndex = int32_t(ItemKind::Photo);
        info.FileEncryptSize = encryptSize;
        return info;
    };
    constexpr int64_t Max = std::numeric_limits<int64_t>::max();
    // An item counts its own size but nothing below it: in the third case 16 and 48 count, while
    // 32 and 64 lie under the first item. Only the first top-level node is totalled, and records
    // after a level jump are not. The sum stops at the largest value: Max plus 16 stays Max, and
    // -32 then gives Max - 32.
    const struct {
        const char *what;
        std::vector<TFileInfo> records;
        int64_t total;
    } cases[] = {
        {"folders and items", {folder(0), folder(1), item(2, 16), item(2, 32), item(1, 48), folder(1), item(2, 64)}, 160},
        {"the root an item", {item(0, 16), item(1, 32)}, 16},
        {"an item holding nodes", {folder(0), item(1, 16), item(2, 32), folder(2), item(3, 64), item(1, 48)}, 64},
        {"a second top-level node", {folder(0), item(1, 16), folder(0), item(1, 32)}, 16},
        {"a level jump", {folder(0), item(1, 16), folder(1), item(3, 32), item(1, 64)}, 16},
        {"the first record deep", {folder(2), item(3, 16), folder(3), item(4, 32)}, 48},
        {"sizes that saturate", {folder(0), item(1, Max), item(1, 16), item(1, -32)}, Max - 32},
    };
    for (const auto &c : cases) {
        const NodeTableLoad load = loadCrafted(c.records);
        ASSERT_TRUE(load.ok()) << c.what;
        // The load adds up its total while it places the records; the walk over the finished tree
        // is the measure it must agree with.
        int64_t walked = 0;
        TotalEncryptSize(m_tree.root(), walked);
        EXPECT_EQ(walked, c.total) << c.what;
        EXPECT_EQ(load.rootEncryptSize, c.total) << c.what;
    }
}

TEST_F(NodeTableTest, FirstRecordIsTopLevelWhateverItsLevel)
{
    // The first record sets the base, so level 3 is one below level 2 and becomes its child.
    ASSERT_TRUE(loadCrafted({FolderAt(2, QStringLiteral("first")), FolderAt(3, QStringLiteral("child"))}).ok());
    EXPECT_EQ(shape(m_tree), "first(child)");
}

TEST_F(NodeTableTest, NegativeLevelFailsKeepingTheNodesBefore)
{
    // Unlike a jump to too deep a level, a negative one is an error. What the two share is that
    // the nodes before stay and B after it is not read.
    const NodeTableLoad load = loadCrafted({FolderAt(0, QStringLiteral("root")), FolderAt(1, QStringLiteral("A")),
                                            FolderAt(-1, QStringLiteral("bad")), FolderAt(1, QStringLiteral("B"))});
    EXPECT_EQ(load.error.code, ArchiveErrorCode::DamagedRecord);
    EXPECT_EQ(load.error.message.toStdString(), "node 2: Level -1 has no ancestor to attach to");
    EXPECT_EQ(shape(m_tree), "root(A)");
}

TEST_F(NodeTableTest, NodeCountUsesItsLowWordSigned)
{
    const std::vector<TFileInfo> two = {FolderAt(0, QStringLiteral("root")), FolderAt(1, QStringLiteral("A"))};
    // Only the low 32 bits count, read as a signed number. 0x180000000 leaves 0x80000000, which is
    // negative and loads nothing; 0x700000002 leaves 2.
    const struct {
        int64_t nodeCount;
        int nodes;
    } cases[] = {
        {0, 0},
        {int64_t(0x100000000), 0},       // low word 0
        {int64_t(0x180000000), 0},       // low word negative
        {-1, 0},                         // all ones: -1
        {int64_t(0x700000002), 2},       // high word ignored
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> bytes = CraftArchive(two);
        WriteI64(bytes, 16, c.nodeCount);
        WriteFileBytes(archivePath(), bytes);
        // A load of no nodes must still empty the tree, so each round puts a node in that has to
        // be gone afterwards.
        m_tree.addNode(nullptr, QStringLiteral("stale"), NewFolderRecord());
        EXPECT_TRUE(LoadNodeTable(m_tree, MakeArchiveRef(archivePath(), Password)).ok()) << c.nodeCount;
        EXPECT_EQ(m_tree.nodeCount(), c.nodes) << c.nodeCount;
    }
}

TEST_F(NodeTableTest, DamagedTablesAreRefusedWithTheirReason)
{
    TFileInfo longText = FolderAt(1, QStringLiteral("x"));
    // Set after the name was encoded, so the record is sound except for its length.
    longText.TextLen = 612;
    // The bad third record is also in the files with a damaged header. Their messages name the
    // header, which shows that it is checked before any record.
    const std::vector<TFileInfo> three = {FolderAt(0, QStringLiteral("root")), FolderAt(1, QStringLiteral("A")), longText};

    std::vector<LoadCase> cases;
    cases.push_back({"TextLen", CraftArchive(three), ArchiveErrorCode::DamagedRecord, "node 2: TextLen 612 exceeds 550", 2});
    {
        // One more than the limit is refused on loading, whereas saving a tree that is too large
        // cuts it.
        std::vector<uint8_t> bytes = CraftArchive(three, 20001);
        cases.push_back({"NodeCount", bytes, ArchiveErrorCode::DamagedHeader, "NodeCount 20001 exceeds 20000", -1});
    }
    {
        std::vector<uint8_t> bytes = CraftArchive(three);
        WriteI64(bytes, 24, 273);
        cases.push_back({"position", bytes, ArchiveErrorCode::DamagedHeader, "NodeTablePosition 273 is not 272", -1});
    }
    {
        std::vector<uint8_t> bytes = CraftArchive(three);
        // The file ends 100 bytes into the second slot, so the first record is whole and stays in
        // the tree.
        bytes.resize(272 + 680 + 100);  // the second record is cut
        cases.push_back({"short table", bytes, ArchiveErrorCode::ShortFile, "node 1: the file ends inside the node table", 1});
    }
    {
        std::vector<uint8_t> bytes = CraftArchive(three);
        bytes.resize(200);
        cases.push_back({"short header", bytes, ArchiveErrorCode::ShortFile, "the file is shorter than the 272-byte header", -1});
    }
    for (const LoadCase &c : cases) {
        m_tree.clear();
        // Stands for an archive already open: a refusal at the header must leave this node, while
        // a load that reaches the records drops it.
        m_tree.addNode(nullptr, QStringLiteral("before"), NewFolderRecord());
        WriteFileBytes(archivePath(), c.bytes);
        const NodeTableLoad load = LoadNodeTable(m_tree, MakeArchiveRef(archivePath(), Password));
        EXPECT_EQ(load.error.code, c.code) << c.what;
        EXPECT_EQ(load.error.message.toStdString(), c.message) << c.what;
        // -1: refused before the tree was touched.
        EXPECT_EQ(m_tree.nodeCount(), c.nodesKept < 0 ? 1 : c.nodesKept) << c.what;
    }
}

TEST_F(NodeTableTest, SaveWritesDepthsAndKeepsSlotsBeyondTheCount)
{
    // The count of 4 keeps the fifth record out of the tree, so its level 7 causes no early stop.
    ASSERT_TRUE(loadCrafted({FolderAt(0, QStringLiteral("root")), FolderAt(1, QStringLiteral("A")),
                             FolderAt(2, QStringLiteral("A1")), FolderAt(1, QStringLiteral("B")),
                             FolderAt(7, QStringLiteral("beyond the count"))},
                            4)
                    .ok());
    // Odd levels in memory are replaced by depths on save.
    m_tree.root()->child(1)->info().Level = 5;
    // Its record says level 0, but it hangs below A1 at depth 2, so saving must write 3.
    ArchiveNode *c = m_tree.addNode(m_tree.root()->child(0)->child(0), QStringLiteral("A1a"), FolderAt(0, QStringLiteral("A1a")));
    ASSERT_TRUE(SaveNodeTable(m_tree, archivePath()).ok());
    // Saving corrects the level in the tree's own record too, not only in the file.
    EXPECT_EQ(c->info().Level, 3);

    const std::vector<uint8_t> bytes = ReadFileBytes(archivePath());
    EXPECT_EQ(ReadI64(bytes, 16), 5);
    // The slots in pre-order: root, A, A1, A1a, B. The new node pushes B from the fourth slot to
    // the fifth.
    const int levels[] = {0, 1, 2, 3, 1};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(ReadI32(bytes, 272 + 680 * i), levels[i]) << i;
    ArchiveTree reopened;
    ASSERT_TRUE(LoadNodeTable(reopened, MakeArchiveRef(archivePath(), Password)).ok());
    EXPECT_EQ(shape(reopened), "root(A(A1(A1a)),B)");
}

TEST_F(NodeTableTest, TreeBeyondTheLimitIsSavedAsItsFirst20000Nodes)
{
    ASSERT_TRUE(CreateArchive(MakeArchiveRef(archivePath(), Password), m_tree).ok());
    ArchiveNode *folder = m_tree.addNode(m_tree.root(), QStringLiteral("f"), FolderAt(0, QStringLiteral("f")));
    const TFileInfo item = FolderAt(0, QStringLiteral("n"));
    // The root, "f" and 19998 children fill the limit exactly.
    while (m_tree.nodeCount() < MaxArchiveNodes)
        m_tree.addNode(folder, QStringLiteral("n"), item);
    // Added to the root after "f", so it comes behind all children of "f" in pre-order and is the
    // one node past the limit.
    m_tree.addNode(m_tree.root(), QStringLiteral("last"), FolderAt(0, QStringLiteral("last")));
    ASSERT_EQ(m_tree.nodeCount(), 20001);

    ASSERT_TRUE(SaveNodeTable(m_tree, archivePath()).ok());
    const std::vector<uint8_t> bytes = ReadFileBytes(archivePath());
    // The file does not grow for the extra node; the header counts 20000 and the save still
    // succeeds.
    EXPECT_EQ(bytes.size(), 13600272u);
    EXPECT_EQ(ReadI64(bytes, 16), 20000);
    EXPECT_EQ(ReadI32(bytes, 272 + 680 * 19999), 2);  // the last slot holds a child of "f"

    ArchiveTree reopened;
    ASSERT_TRUE(LoadNodeTable(reopened, MakeArchiveRef(archivePath(), Password)).ok());
    EXPECT_EQ(reopened.nodeCount(), 20000);
    // Only "f" is left below the root; "last" was not written.
    EXPECT_EQ(reopened.root()->childCount(), 1);
}

} // namespace
} // namespace arkelo

namespace arkelo {
namespace {

TEST_F(NodeTableTest, SaveRefusesARecordWithoutAName)
{
    ASSERT_TRUE(CreateArchive(MakeArchiveRef(archivePath(), Password), m_tree).ok());
    // Kept to show that a refused save leaves every byte of the file as it was.
    const std::vector<uint8_t> before = ReadFileBytes(archivePath());
    // A new folder record has TextLen 0 until its name is encoded. Even an empty name gives 8, so
    // 0 can only mean that encoding was left out.
    m_tree.addNode(m_tree.root(), QStringLiteral("never encoded"), NewFolderRecord());
    const ArchiveError error = SaveNodeTable(m_tree, archivePath());
    EXPECT_EQ(error.code, ArchiveErrorCode::DamagedRecord);
    // The number is the node's place in pre-order, counted from the root as 0, and the name comes
    // from the tree because the record has none.
    EXPECT_EQ(error.message.toStdString(), "node 1 (\"never encoded\"): TextLen 0 holds no encoded name");
    EXPECT_EQ(ReadFileBytes(archivePath()), before);
}

} // namespace
} // namespace arkelo

namespace arkelo {
namespace {

// A table that nests every record one level deeper than the one before: 20000 levels.
// Everything that walks the tree must do so without recursion.
TEST_F(NodeTableTest, ChainOf20000LevelsLoadsSavesAndReleases)
{
    std::vector<TFileInfo> records;
    // Encoded once and copied, since only the level differs between the 20000 records.
    const TFileInfo named = FolderAt(0, QStringLiteral("n"));
    for (int level = 0; level < MaxArchiveNodes; ++level) {
        records.push_back(named);
        records.back().Level = level;
    }
    ASSERT_TRUE(loadCrafted(records).ok());
    ASSERT_EQ(m_tree.nodeCount(), MaxArchiveNodes);
    // The chain has a single node without children, so the depth kept at the end is that of the
    // last record.
    int deepest = 0;
    for (const ArchiveNode *node : m_tree.preOrder())
        deepest = node->childCount() == 0 ? node->depth() : deepest;
    EXPECT_EQ(deepest, MaxArchiveNodes - 1);
    ASSERT_TRUE(SaveNodeTable(m_tree, archivePath()).ok());
    // The last slot must hold level 19999, which a depth cut to fewer bits or to a limit would not
    // give.
    EXPECT_EQ(ReadI32(ReadFileBytes(archivePath()), 272 + 680 * 19999), 19999);
    // Releases the whole chain at once; freeing each child from within its parent would need 20000
    // nested calls.
    m_tree.clear();
    EXPECT_TRUE(m_tree.isEmpty());
}

// A table of many pieces arrives while earlier ones are placed; damage far into it ends the
// load just as it does in the first records.
TEST_F(NodeTableTest, DamageDeepInALargeTableKeepsTheNodesBefore)
{
    constexpr int Records = 3000;
    const auto flatTable = [] {
        std::vector<TFileInfo> records{FolderAt(0, QStringLiteral("root"))};
        for (int i = 1; i < Records; ++i)
            records.push_back(FolderAt(1, QStringLiteral("folder %1").arg(i)));
        return records;
    };
    std::vector<LoadCase> cases;
    cases.push_back({"whole", CraftArchive(flatTable()), ArchiveErrorCode::None, "", Records, -1});
    {
        std::vector<TFileInfo> records = flatTable();
        // The records before it are at level 1, so 2 is the deepest that fits. Records 0 to 1699
        // stay, which makes 1700 nodes, and the load reports success with the place where it
        // stopped.
        records[1700].Level = 3;
        cases.push_back({"level jump", CraftArchive(records), ArchiveErrorCode::None, "", 1700, 1700});
    }
    {
        std::vector<TFileInfo> records = flatTable();
        records[2100].TextLen = 612;
        cases.push_back({"TextLen", CraftArchive(records), ArchiveErrorCode::DamagedRecord, "node 2100: TextLen 612 exceeds 550", 2100, -1});
    }
    {
        std::vector<uint8_t> bytes = CraftArchive(flatTable());
        // Leaves 17 bytes of record 2500, so the 2500 records before it are whole.
        bytes.resize(272 + 680 * 2500 + 17);
        cases.push_back({"short table", bytes, ArchiveErrorCode::ShortFile, "node 2500: the file ends inside the node table", 2500, -1});
    }
    for (const LoadCase &c : cases) {
        WriteFileBytes(archivePath(), c.bytes);
        const NodeTableLoad load = LoadNodeTable(m_tree, MakeArchiveRef(archivePath(), Password));
        EXPECT_EQ(load.error.code, c.code) << c.what;
        EXPECT_EQ(load.error.message.toStdString(), c.message) << c.what;
        EXPECT_EQ(load.stoppedAtRecord, c.stoppedAt) << c.what;
        // Ends the test on a wrong count, since the lines below need a root with at least one
        // child. The tree still holds the previous case's nodes when a load begins, so the count
        // also shows that they were replaced.
        ASSERT_EQ(m_tree.nodeCount(), c.nodesKept) << c.what;
        // The root is record 0, so with 1700 nodes kept the last child is "folder 1699". The name
        // shows that the nodes kept are the first ones, in order, and not just the right number.
        const ArchiveNode *last = m_tree.root()->child(m_tree.root()->childCount() - 1);
        EXPECT_EQ(last->name(), QStringLiteral("folder %1").arg(c.nodesKept - 1)) << c.what;
    }
}

} // namespace
} // namespace arkelo
