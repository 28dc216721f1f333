#pragma once

// The model behind TreeView1: the open archive's folder tree, which it owns. One row per
// node, in archive order; each row shows the node's name and its kind icon. Read-only.

#include "core/archive/ArchiveTree.h"
#include "core/archive/DeleteNodes.h"
#include "core/archive/NodeTable.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include <array>
#include <functional>

namespace arkelo {

class NodeTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit NodeTreeModel(QObject *parent = nullptr);

    ArchiveTree &tree() { return m_tree; }
    const ArchiveTree &tree() const { return m_tree; }

    ArchiveNode *nodeAt(const QModelIndex &index) const;
    QModelIndex indexOf(const ArchiveNode *node) const;

    // Replaces the tree with the archive's node table (LoadNodeTable).
    NodeTableLoad load(const ArchiveRef &archive);
    // The damage the last load stepped over (NodeTableLoad::damage): such an archive is
    // shown, never changed. None after adopt and clear.
    const ArchiveError &loadDamage() const { return m_loadDamage; }
    // Takes over a tree built elsewhere (a new archive's).
    void adopt(ArchiveTree tree);
    void clear();
    // Appends a node as the last child of `parent` and returns it.
    ArchiveNode *addNode(ArchiveNode *parent, const QString &name, const TFileInfo &info);
    // Runs `append`, which adds `count` nodes as the last children of `parent` straight to the
    // tree (an import batch's commit), and tells the views about the new rows.
    void appendChildren(ArchiveNode *parent, int count, const std::function<void()> &append);
    // The node's name or record changed.
    void nodeChanged(const ArchiveNode *node);
    // Deletes `deletion` from the archive as one change (DeleteNodes.h) and, once the file
    // has it, from the tree, telling the views which rows went. On error nothing changes.
    ArchiveError deleteNodes(const Deletion &deletion, const QString &archiveFileName);
    // The bytes of the archive file of `fileSize` bytes no node of the tree uses (UnusedSpace.h).
    int64_t unusedBytes(int64_t fileSize) const;
    // Changes whenever the nodes are released or replaced (load, adopt, clear): a node
    // taken under one generation is freed or foreign under any other.
    quint64 generation() const { return m_generation; }

    // FolderEncryptSize of `node`. Totals are kept until the tree changes through this model;
    // the root's comes with the load.
    int64_t folderEncryptSize(const ArchiveNode *node) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    ArchiveTree m_tree;
    ArchiveError m_loadDamage;
    std::array<QIcon, 7> m_icons;
    mutable QHash<const ArchiveNode *, int64_t> m_folderSizes;
    quint64 m_generation = 0;
};

} // namespace arkelo
