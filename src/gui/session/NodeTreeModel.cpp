/*
 * Presents the archive's node tree to Qt views as a one-column model and wraps changes to its rows
 * in the begin and end calls the views rely on. An index carries the ArchiveNode pointer itself,
 * so nodeAt and indexOf convert between the two. Load, adopt and clear reset the model and raise
 * m_generation, by which holders of node pointers see that theirs are stale. Folder totals are
 * computed on demand into m_folderSizes, which is emptied whenever the tree changes here.
 */
#include "NodeTreeModel.h"

#include "gui/common/ItemReaders.h"
#include "gui/common/KindIcons.h"
#include "gui/common/PlainText.h"

#include "core/archive/UnusedSpace.h"

#include <algorithm>
#include <functional>

namespace arkelo {

NodeTreeModel::NodeTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
    for (size_t kind = 0; kind < m_icons.size(); ++kind)
        m_icons[kind] = KindIcon(int(kind));
}

ArchiveNode *NodeTreeModel::nodeAt(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<ArchiveNode *>(index.internalPointer()) : nullptr;
}

QModelIndex NodeTreeModel::indexOf(const ArchiveNode *node) const
{
    // A null node gives the invalid index, which Qt reads as the parent of the top-level rows;
    // addNode and appendChildren count on this for a null parent.
    return node ? createIndex(node->row(), 0, const_cast<ArchiveNode *>(node)) : QModelIndex();
}

NodeTableLoad NodeTreeModel::load(const ArchiveRef &archive)
{
    beginResetModel();
    ++m_generation;
    m_folderSizes.clear();
    NodeTableLoad result = LoadNodeTable(m_tree, archive);
    // A failed load reports its error through the result alone, so no damage is kept for it.
    m_loadDamage = result.ok() ? result.damage : ArchiveError{};
    if (result.ok() && m_tree.root())
        m_folderSizes.insert(m_tree.root(), result.rootEncryptSize);
    endResetModel();
    return result;
}

void NodeTreeModel::adopt(ArchiveTree tree)
{
    beginResetModel();
    ++m_generation;
    m_folderSizes.clear();
    m_loadDamage = {};
    m_tree = std::move(tree);
    endResetModel();
}

void NodeTreeModel::clear()
{
    beginResetModel();
    ++m_generation;
    m_folderSizes.clear();
    m_loadDamage = {};
    m_tree.clear();
    endResetModel();
}

ArchiveNode *NodeTreeModel::addNode(ArchiveNode *parent, const QString &name, const TFileInfo &info)
{
    // The child count before the insertion is the row the new node will get.
    const int row = parent ? parent->childCount() : m_tree.topLevelCount();
    beginInsertRows(indexOf(parent), row, row);
    m_folderSizes.clear();
    ArchiveNode *node = m_tree.addNode(parent, name, info);
    endInsertRows();
    return node;
}

void NodeTreeModel::appendChildren(ArchiveNode *parent, int count, const std::function<void()> &append)
{
    // beginInsertRows must not get a last row below the first, so an empty batch runs without it.
    if (count <= 0) {
        append();
        return;
    }
    const int first = parent ? parent->childCount() : m_tree.topLevelCount();
    // With 5 children and a count of 3, rows 5 to 7 are announced; `append` must add exactly that
    // many or the views fall out of step with the tree.
    beginInsertRows(indexOf(parent), first, first + count - 1);
    m_folderSizes.clear();
    append();
    endInsertRows();
}

void NodeTreeModel::nodeChanged(const ArchiveNode *node)
{
    // A changed record can alter the total of each folder above it, so all totals go.
    m_folderSizes.clear();
    const QModelIndex index = indexOf(node);
    Q_EMIT dataChanged(index, index);
}

ArchiveError NodeTreeModel::deleteNodes(const Deletion &deletion, const QString &archiveFileName)
{
    {
        // The file is changed first: both error returns leave the tree and its rows untouched.
        ArchiveChange change(archiveFileName);
        if (ArchiveError error = change.begin())
            return error;
        if (ArchiveError error = SaveNodeTableWithout(m_tree, deletion.nodes, change))
            return error;
    }
    // Rows go in runs of neighbours under one parent, the last run first, so that the rows
    // still to go keep their numbers: a whole folder's list selected is one removal.
    std::vector<ArchiveNode *> nodes = deletion.nodes;
    // Groups nodes by parent, highest row first. std::less gives unrelated pointers a consistent
    // order, which a plain < does not promise.
    std::sort(nodes.begin(), nodes.end(), [](const ArchiveNode *a, const ArchiveNode *b) {
        return a->parent() != b->parent() ? std::less<>()(a->parent(), b->parent()) : a->row() > b->row();
    });
    m_folderSizes.clear();
    for (size_t first = 0; first < nodes.size();) {
        size_t end = first + 1;
        // Rows 2, 3, 4 and 7 of one parent are sorted as 7, 4, 3, 2: the first run is 7 alone, the
        // second 4, 3, 2.
        while (end < nodes.size() && nodes[end]->parent() == nodes[first]->parent()
               && nodes[end]->row() == nodes[end - 1]->row() - 1)
            ++end;
        const std::span<ArchiveNode *const> run(nodes.data() + first, end - first);
        // Rows descend within a run, so its back holds the first row to remove and its front the
        // last.
        beginRemoveRows(indexOf(run.front()->parent()), run.back()->row(), run.front()->row());
        m_tree.remove(run);
        endRemoveRows();
        first = end;
    }
    return {};
}

int64_t NodeTreeModel::unusedBytes(int64_t fileSize) const
{
    return UnusedBytes(m_tree, fileSize);
}

int64_t NodeTreeModel::folderEncryptSize(const ArchiveNode *node) const
{
    auto kept = m_folderSizes.constFind(node);
    // Computed on the first request and kept; the hash is mutable so that this const method can
    // fill it.
    if (kept == m_folderSizes.cend())
        kept = m_folderSizes.insert(node, FolderEncryptSize(node));
    return *kept;
}

QModelIndex NodeTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // The check against rowCount keeps child() and topLevel() within range.
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    const ArchiveNode *parentNode = nodeAt(parent);
    return createIndex(row, 0, parentNode ? parentNode->child(row) : m_tree.topLevel(row));
}

QModelIndex NodeTreeModel::parent(const QModelIndex &child) const
{
    const ArchiveNode *node = nodeAt(child);
    return node ? indexOf(node->parent()) : QModelIndex();
}

int NodeTreeModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const ArchiveNode *node = nodeAt(parent);
    return node ? node->childCount() : m_tree.topLevelCount();
}

int NodeTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant NodeTreeModel::data(const QModelIndex &index, int role) const
{
    const ArchiveNode *node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->name();
    case Qt::ToolTipRole:
        return PlainToolTip(node->name());
    case Qt::DecorationRole: {
        const int kind = node->imageIndex();
        // There are 7 icons, so a kind outside 0 to 6, such as -1 or 7, takes the last one instead
        // of reading past the array.
        return m_icons[size_t(kind >= 0 && kind < int(m_icons.size()) ? kind : 6)];
    }
    default:
        return {};
    }
}

Qt::ItemFlags NodeTreeModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace arkelo
