#include "ItemOrder.h"

#include "BrowserTexts.h"
#include "ItemListModel.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace arkelo {

namespace {

// A name cut into runs of digits and runs of other characters: digits compare as numbers,
// the rest case-folded in the locale's order. Qt's collator does neither on every platform
// (without ICU it is the C library's, which knows no numbers and may order by case).
struct NamePiece {
    bool digits;
    QString text;  // digits without leading zeros, or the case-folded run
};

std::vector<NamePiece> namePieces(const QString &name)
{
    std::vector<NamePiece> pieces;
    for (qsizetype at = 0; at < name.size();) {
        const bool digits = name.at(at).isDigit();
        qsizetype end = at;
        while (end < name.size() && name.at(end).isDigit() == digits)
            ++end;
        QString run = name.mid(at, end - at);
        if (digits) {
            qsizetype zeros = 0;
            while (zeros + 1 < run.size() && run.at(zeros) == u'0')
                ++zeros;
            run.remove(0, zeros);
        } else {
            run = run.toCaseFolded();
        }
        pieces.push_back({digits, std::move(run)});
        at = end;
    }
    return pieces;
}

int compareNames(const std::vector<NamePiece> &a, const std::vector<NamePiece> &b, const QCollator &collator)
{
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        const NamePiece &x = a[i];
        const NamePiece &y = b[i];
        int compared = 0;
        if (x.digits && y.digits)
            compared = x.text.size() != y.text.size() ? (x.text.size() < y.text.size() ? -1 : 1) : x.text.compare(y.text);
        else
            compared = collator.compare(x.text, y.text);
        if (compared != 0)
            return compared < 0 ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// What a row is sorted by: one number or one text per column, with the name behind it.
struct SortKey {
    bool folder = false;
    int64_t number = 0;
    QString text;
    std::vector<NamePiece> name;
};

bool hasPictureSize(int32_t kind)
{
    return kind == int32_t(ItemKind::Video) || kind == int32_t(ItemKind::Photo);
}

bool hasLength(int32_t kind)
{
    return kind == int32_t(ItemKind::Video) || kind == int32_t(ItemKind::Audio);
}

// The column's number; rows that show nothing in it come before every value.
int64_t numberOf(const ArchiveNode &node, int column)
{
    const TFileInfo &info = node.info();
    switch (column) {
    case ItemListModel::ColumnSize:
        return node.isItem() ? info.FileSize : -1;
    case ItemListModel::ColumnPictureSize:
        return hasPictureSize(info.ImageIndex) ? int64_t(info.ImageWidth) * info.ImageHeight : -1;
    case ItemListModel::ColumnLength:
        return hasLength(info.ImageIndex) ? info.Duration : -1;
    default:
        return 0;
    }
}

} // namespace

void SortListNodes(std::vector<ArchiveNode *> &nodes, int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ItemListModel::ColumnCount)
        return;
    const QCollator collator;
    std::vector<SortKey> keys;
    keys.reserve(nodes.size());
    for (const ArchiveNode *node : nodes)
        keys.push_back({node->isContainer(), numberOf(*node, column),
                        column == ItemListModel::ColumnType ? KindTypeText(node->imageIndex()) : QString(),
                        namePieces(node->name())});
    std::vector<size_t> rows(nodes.size());
    std::iota(rows.begin(), rows.end(), size_t(0));
    const bool descending = order == Qt::DescendingOrder;
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
        const SortKey &x = keys[a];
        const SortKey &y = keys[b];
        if (x.folder != y.folder)
            return x.folder;
        int compared = x.number < y.number ? -1 : x.number > y.number ? 1 : 0;
        if (compared == 0)
            compared = collator.compare(x.text, y.text);
        if (compared == 0)
            compared = compareNames(x.name, y.name, collator);
        return descending ? compared > 0 : compared < 0;
    });
    std::vector<ArchiveNode *> sorted;
    sorted.reserve(nodes.size());
    for (size_t row : rows)
        sorted.push_back(nodes[row]);
    nodes = std::move(sorted);
}

} // namespace arkelo
