#pragma once

// The model behind ListView1, a virtual list: it holds FListNode, the tree nodes of the
// listed folder's children, and works out a row's texts and picture only when a view asks
// for that row. In the icon views a photo's thumbnail is made the first time its row is
// painted and kept in the picture list until the pictures are reset.

#include "core/archive/ArchiveTree.h"
#include "gui/session/OpenArchive.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QPixmap>

#include <array>
#include <vector>

namespace arkelo {

// A picture list: the base kind icons at the indices of their kinds, then thumbnails.
class PictureList {
public:
    PictureList(int size, qreal devicePixelRatio);
    int size() const { return m_size; }
    int count() const { return int(m_pictures.size()); }
    const QPixmap &at(int index) const { return m_pictures[size_t(index)]; }
    int append(const QPixmap &picture);
    // Back to the base icons.
    void reset();

private:
    int m_size;
    std::vector<QPixmap> m_pictures;
};

class ItemListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnName, ColumnType, ColumnSize, ColumnPictureSize, ColumnLength, ColumnCount };
    // Which picture a row shows: the 20-pixel kind icon, or the 64- or 32-pixel list's.
    enum class PictureMode { KindIcon, Large, Small };

    explicit ItemListModel(const OpenArchive &archive, QObject *parent = nullptr);

    // FListNode: replaces the listed nodes (the row count follows), in the order the list is
    // sorted by, and sets their LargeIndex and SmallIndex to -1.
    void setNodes(std::vector<ArchiveNode *> nodes);
    // Empties the list's count while keeping FListNode (an item is previewed instead).
    void setRowsShown(bool shown);
    void clear();
    const std::vector<ArchiveNode *> &nodes() const { return FListNode; }
    ArchiveNode *nodeAt(int row) const;

    void setPictureMode(PictureMode mode);
    PictureMode pictureMode() const { return m_pictureMode; }
    // InitNodeImageState: both picture lists back to their base icons and every listed
    // node's LargeIndex and SmallIndex -1.
    void InitNodeImageState();
    // The row's name changed.
    void rowChanged(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Sorts by a column (SortListNodes); -1 goes back to the archive's order. The order holds
    // for every folder listed after it, until the program ends. Selected rows stay selected.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

private:
    QString cellText(const ArchiveNode &node, int column) const;
    QVariant picture(ArchiveNode &node) const;

    const OpenArchive &m_archive;
    std::vector<ArchiveNode *> FListNode;
    std::vector<ArchiveNode *> m_archiveOrder;  // FListNode as the folder holds them
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_rowsShown = true;
    PictureMode m_pictureMode = PictureMode::KindIcon;
    std::array<QIcon, 7> m_kindIcons;
    mutable PictureList m_large;
    mutable PictureList m_small;
};

} // namespace arkelo
