/*
 * Serves a folder's nodes to Qt views as table rows. setNodes keeps them in folder order and sorts
 * a copy into FListNode; data finds a row's node there and builds its text or picture on request.
 * A node carries two slots that index the large and small picture lists, filled by picture and put
 * back to -1 when nodes are listed or pictures reset. Nodes are held as raw pointers and have to
 * stay alive while listed.
 */
#include "ItemListModel.h"

#include "BrowserTexts.h"
#include "ItemOrder.h"
#include "gui/common/KindIcons.h"
#include "gui/common/PictureLoader.h"

#include <QGuiApplication>
#include <QHash>

namespace arkelo {

namespace {

// Numbers without a base icon, such as -1, become Other, so the result can index m_kindIcons and
// either picture list without a further check.
int kindIndex(int32_t imageIndex)
{
    return imageIndex >= 0 && imageIndex < KindIconCount ? imageIndex : int(ItemKind::Other);
}

} // namespace

// Base icons go in first, so a kind's number is also its position and thumbnails start at
// KindIconCount.
PictureList::PictureList(int size, qreal devicePixelRatio)
    : m_size(size)
{
    for (int kind = 0; kind < KindIconCount; ++kind)
        m_pictures.push_back(KindPixmap(kind, size, devicePixelRatio));
}

int PictureList::append(const QPixmap &picture)
{
    m_pictures.push_back(picture);
    return count() - 1;
}

void PictureList::reset()
{
    // Cutting the vector back keeps the base icons at the front but makes the indices returned by
    // append invalid.
    m_pictures.resize(KindIconCount);
}

// Keeps a reference to the archive, which has to outlive the model because thumbnails are loaded
// from it later.
ItemListModel::ItemListModel(const OpenArchive &archive, QObject *parent)
    : QAbstractTableModel(parent), m_archive(archive),
      m_large(64, qApp->devicePixelRatio()), m_small(32, qApp->devicePixelRatio())
{
    for (int kind = 0; kind < KindIconCount; ++kind)
        m_kindIcons[size_t(kind)] = KindIcon(kind);
}

void ItemListModel::setNodes(std::vector<ArchiveNode *> nodes)
{
    beginResetModel();
    m_archiveOrder = std::move(nodes);
    // m_archiveOrder stays unsorted, so a later sort can start from the folder's order again.
    FListNode = m_archiveOrder;
    SortListNodes(FListNode, m_sortColumn, m_sortOrder);
    // Slots from an earlier listing may point at pictures since replaced; -1 makes picture choose
    // afresh.
    for (ArchiveNode *node : FListNode) {
        node->info().LargeIndex = -1;
        node->info().SmallIndex = -1;
    }
    m_rowsShown = true;
    endResetModel();
}

void ItemListModel::setRowsShown(bool shown)
{
    // A reset makes views drop their selection, so an unchanged state must not cause one.
    if (shown == m_rowsShown)
        return;
    beginResetModel();
    m_rowsShown = shown;
    endResetModel();
}

void ItemListModel::clear()
{
    beginResetModel();
    FListNode.clear();
    m_archiveOrder.clear();
    m_large.reset();
    m_small.reset();
    endResetModel();
}

void ItemListModel::sort(int column, Qt::SortOrder order)
{
    // With five columns, 5 or -2 becomes -1, the archive's order.
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_sortOrder = order;
    // On this signal a view's selection is saved as persistent indexes, so the list is read only
    // afterwards.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<const ArchiveNode *> nodesBefore;
    nodesBefore.reserve(size_t(before.size()));
    // Nodes are looked up before FListNode is reordered, because the old row numbers lead to other
    // nodes afterwards.
    for (const QModelIndex &index : before)
        nodesBefore.push_back(nodeAt(index.row()));
    FListNode = m_archiveOrder;
    SortListNodes(FListNode, m_sortColumn, m_sortOrder);
    QHash<const ArchiveNode *, int> rowOf;
    rowOf.reserve(qsizetype(FListNode.size()));
    for (size_t row = 0; row < FListNode.size(); ++row)
        rowOf.insert(FListNode[row], int(row));
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        // If the node of index (0, 2) now stands at row 3, that index becomes (3, 2); with the
        // rows hidden it becomes invalid.
        const int row = rowOf.value(nodesBefore[size_t(i)], -1);
        after << (row >= 0 && m_rowsShown ? index(row, before[i].column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

ArchiveNode *ItemListModel::nodeAt(int row) const
{
    return row >= 0 && row < int(FListNode.size()) ? FListNode[size_t(row)] : nullptr;
}

void ItemListModel::setPictureMode(PictureMode mode)
{
    m_pictureMode = mode;
}

void ItemListModel::InitNodeImageState()
{
    m_large.reset();
    m_small.reset();
    for (ArchiveNode *node : FListNode) {
        node->info().LargeIndex = -1;
        node->info().SmallIndex = -1;
    }
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void ItemListModel::rowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_rowsShown ? 0 : int(FListNode.size());
}

int ItemListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ItemListModel::cellText(const ArchiveNode &node, int column) const
{
    const TFileInfo &info = node.info();
    const int32_t kind = info.ImageIndex;
    switch (column) {
    case ColumnName:
        return node.name();
    case ColumnType:
        return KindTypeText(kind);
    case ColumnSize:
        return kind == int32_t(ItemKind::Folder) ? QString() : SizeText(info.FileSize);
    case ColumnPictureSize:
        return kind == int32_t(ItemKind::Video) || kind == int32_t(ItemKind::Photo)
                   ? PictureSizeText(info.ImageWidth, info.ImageHeight) : QString();
    case ColumnLength:
        return kind == int32_t(ItemKind::Video) || kind == int32_t(ItemKind::Audio)
                   ? FormatPlayTime(info.Duration) : QString();
    default:
        return {};
    }
}

QVariant ItemListModel::picture(ArchiveNode &node) const
{
    TFileInfo &info = node.info();
    if (m_pictureMode == PictureMode::KindIcon)
        return m_kindIcons[size_t(kindIndex(info.ImageIndex))];

    const bool large = m_pictureMode == PictureMode::Large;
    PictureList &list = large ? m_large : m_small;
    int32_t &slot = large ? info.LargeIndex : info.SmallIndex;
    // An unset slot is filled on first use, and one past the end of the list counts as unset.
    if (slot < 0 || slot >= list.count()) {
        // The kind icon goes in first, so a photo whose thumbnail fails keeps it and is not loaded
        // again on each paint. With only base icons in the list, the first thumbnail gets slot
        // KindIconCount.
        slot = kindIndex(info.ImageIndex);
        if (info.ImageIndex == int32_t(ItemKind::Photo)) {
            const QPixmap thumbnail = LoadThumbnailBitmap(m_archive, info, list.size(),
                                                          qApp->devicePixelRatio());
            if (!thumbnail.isNull())
                slot = list.append(thumbnail);
        }
    }
    return list.at(slot);
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    ArchiveNode *node = index.isValid() ? nodeAt(index.row()) : nullptr;
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(*node, index.column());
    case Qt::DecorationRole:
        return index.column() == ColumnName ? picture(*node) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == ColumnName ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return section == ColumnName ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnName: return tr("文件名");
    case ColumnType: return tr("类型");
    case ColumnSize: return tr("大小");
    case ColumnPictureSize: return tr("尺寸");
    case ColumnLength: return tr("长度");
    default: return {};
    }
}

Qt::ItemFlags ItemListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

} // namespace arkelo
