// The details view's sort order: folders first, names in the locale's order with numbers
// compared as numbers, each column's value, and the archive's order back at column -1.

#include "gui/browser/ItemListModel.h"
#include "gui/browser/ItemOrder.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

// One item of the test archive. Zero in width, height or duration stands for an item without that
// value, as the text files have.
struct Row {
    const char *name;
    ItemKind kind;
    int64_t size;
    int32_t width, height;
    int64_t duration;
};

// The test framework makes a new fixture for each test, so SetUp fills an empty tree each time.
// The pointers in nodes refer to nodes of that tree, and both last for the whole test.
class ItemOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In archive order; the names differ in case and in the width of their numbers.
        const Row rows[] = {
            {"Zeta.txt", ItemKind::Text, 50, 0, 0, 0},
            {"photo 10.png", ItemKind::Photo, 300, 640, 480, 0},
            {"b-folder", ItemKind::Folder, 0, 0, 0, 0},
            {"clip.mp4", ItemKind::Video, 1000, 1920, 1080, 5'000'000},
            {"alpha.txt", ItemKind::Text, 50, 0, 0, 0},
            {"photo 2.png", ItemKind::Photo, 500, 100, 100, 0},
            {"A-folder", ItemKind::Folder, 0, 0, 0, 0},
            {"song.mp3", ItemKind::Audio, 200, 0, 0, 60'000'000},
        };
        TFileInfo root{};
        root.ImageIndex = int32_t(ItemKind::ArchiveRoot);
        ArchiveNode *top = tree.addNode(nullptr, QStringLiteral("root"), root);
        for (const Row &row : rows) {
            // The braces zero the fields that a row does not set, so they cannot affect the order.
            TFileInfo info{};
            info.ImageIndex = int32_t(row.kind);
            info.FileSize = row.size;
            info.ImageWidth = row.width;
            info.ImageHeight = row.height;
            info.Duration = row.duration;
            nodes.push_back(tree.addNode(top, QString::fromUtf8(row.name), info));
        }
    }

    QStringList sorted(int column, Qt::SortOrder order) const
    {
        // A copy is sorted, so nodes keeps the archive's order for the next case.
        std::vector<ArchiveNode *> copy = nodes;
        SortListNodes(copy, column, order);
        QStringList names;
        for (const ArchiveNode *node : copy)
            names << node->name();
        return names;
    }

    ArchiveTree tree;
    std::vector<ArchiveNode *> nodes;
};

TEST_F(ItemOrder, FoldersFirstThenTheColumnThenTheName)
{
    struct Case {
        int column;
        Qt::SortOrder order;
        const char *names;
        const char *what;
    };
    // The areas are 100 x 100 = 10,000 for photo 2, 640 x 480 = 307,200 for photo 10 and 1920 x
    // 1080 = 2,073,600 for the clip. Descending order also turns round the names among equal rows:
    // by length, song.mp3 (60,000,000) and clip.mp4 (5,000,000) lead, then the rest run from
    // Zeta.txt back to alpha.txt. At column -1 folders lose their precedence, so b-folder stays
    // third.
    const Case cases[] = {
        {ItemListModel::ColumnName, Qt::AscendingOrder,
         "A-folder,b-folder,alpha.txt,clip.mp4,photo 2.png,photo 10.png,song.mp3,Zeta.txt",
         "case ignored, 2 before 10"},
        {ItemListModel::ColumnName, Qt::DescendingOrder,
         "b-folder,A-folder,Zeta.txt,song.mp3,photo 10.png,photo 2.png,clip.mp4,alpha.txt",
         "descending: folders still first"},
        {ItemListModel::ColumnSize, Qt::AscendingOrder,
         "A-folder,b-folder,alpha.txt,Zeta.txt,song.mp3,photo 10.png,photo 2.png,clip.mp4",
         "equal sizes by name"},
        {ItemListModel::ColumnPictureSize, Qt::AscendingOrder,
         "A-folder,b-folder,alpha.txt,song.mp3,Zeta.txt,photo 2.png,photo 10.png,clip.mp4",
         "rows without a picture size first, then by area"},
        {ItemListModel::ColumnLength, Qt::DescendingOrder,
         "b-folder,A-folder,song.mp3,clip.mp4,Zeta.txt,photo 10.png,photo 2.png,alpha.txt",
         "the longest first, rows without a length last"},
        {-1, Qt::AscendingOrder,
         "Zeta.txt,photo 10.png,b-folder,clip.mp4,alpha.txt,photo 2.png,A-folder,song.mp3",
         "no column: the archive's order"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sorted(c.column, c.order).join(u','), QString::fromUtf8(c.names)) << c.what;
}

TEST_F(ItemOrder, ByTypeKeepsEachKindTogetherInNameOrder)
{
    // Which kind comes first depends on the locale's order of their Chinese names; that each
    // kind forms one run, in name order, does not.
    std::vector<ArchiveNode *> copy = nodes;
    SortListNodes(copy, ItemListModel::ColumnType, Qt::AscendingOrder);
    // A kind is added only when it differs from the row before, so the list holds one entry per
    // run. The rows have five kinds: folder, text, photo, video and audio. A kind split in two
    // would give a sixth entry.
    QStringList kinds;
    for (const ArchiveNode *node : copy)
        if (kinds.isEmpty() || kinds.back() != QString::number(node->imageIndex()))
            kinds << QString::number(node->imageIndex());
    EXPECT_EQ(kinds.size(), 5) << kinds.join(u',').toStdString();
    EXPECT_EQ(kinds.front(), QString::number(int(ItemKind::Folder)));
    // Gives a row's position as an iterator into the sorted copy, so that a smaller one means an
    // earlier row.
    const auto at = [&](const char *name) {
        return std::find_if(copy.begin(), copy.end(), [&](const ArchiveNode *n) { return n->name() == QString::fromUtf8(name); });
    };
    EXPECT_LT(at("A-folder"), at("b-folder"));
    EXPECT_LT(at("alpha.txt"), at("Zeta.txt"));
    EXPECT_LT(at("photo 2.png"), at("photo 10.png"));
}

} // namespace
} // namespace arkelo
