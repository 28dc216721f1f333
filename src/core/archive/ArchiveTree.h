#pragma once

// The archive's folder tree in memory. Each node has its name and its node record for as
// long as it exists; children keep the order in which they were added, and the tree hands
// out nodes in pre-order (a node, its subtrees in order, then its next sibling), which is
// the order of the node table.
//
// An archive normally has one top-level node, the root, but a node table may place several
// nodes at the top level (a later record with Level 0), so the tree keeps a list of them.
// Nodes are added one by one and removed a subtree at a time (remove()); clear() drops the
// whole tree. Pointers to nodes stay valid until clear() or the tree's destruction, removed
// ones included, which say so (removed()). Nodes and their records live in blocks the tree
// owns, so a node costs no allocation of its own.

#include "ArchiveFormat.h"

#include <QString>

#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace arkelo {

class ArchiveNode {
public:
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    TFileInfo &info() { return *m_info; }
    const TFileInfo &info() const { return *m_info; }

    // ImageIndex, the node's kind and icon number.
    int32_t imageIndex() const { return m_info->ImageIndex; }
    ItemKind kind() const { return static_cast<ItemKind>(m_info->ImageIndex); }
    bool isItem() const { return IsItemImageIndex(m_info->ImageIndex); }
    bool isContainer() const { return !isItem(); }
    // Taken out of its tree by ArchiveTree::remove(), with its name and record wiped; such a
    // node has no place in the tree any more and only answers this.
    bool removed() const { return m_removed; }

    // nullptr for a top-level node.
    ArchiveNode *parent() const { return m_parent->m_parent ? m_parent : nullptr; }
    // Position among its siblings (top-level nodes count among themselves).
    int row() const { return m_row; }
    int childCount() const { return static_cast<int>(m_children.size()); }
    ArchiveNode *child(int row) const { return m_children[static_cast<size_t>(row)]; }
    ArchiveNode *firstChild() const { return m_children.empty() ? nullptr : m_children.front(); }
    ArchiveNode *nextSibling() const;
    // 0 for a top-level node.
    int depth() const;

    ArchiveNode(const ArchiveNode &) = delete;
    ArchiveNode &operator=(const ArchiveNode &) = delete;

private:
    friend class ArchiveTree;
    ArchiveNode() = default;

    QString m_name;
    TFileInfo *m_info = nullptr;      // in the tree's block
    ArchiveNode *m_parent = nullptr;  // the tree's hidden top node for top-level nodes
    int m_row = 0;
    bool m_removed = false;
    std::vector<ArchiveNode *> m_children;
};

// The node after `node` in pre-order, or nullptr after the last one. With a `subtreeRoot`,
// the walk stays inside that node's subtree.
ArchiveNode *NextPreOrder(const ArchiveNode *node, const ArchiveNode *subtreeRoot = nullptr);

class ArchiveTree {
public:
    ArchiveTree();
    ArchiveTree(ArchiveTree &&) noexcept = default;
    ArchiveTree &operator=(ArchiveTree &&) noexcept = default;
    ~ArchiveTree();

    int topLevelCount() const { return m_top->childCount(); }
    ArchiveNode *topLevel(int row) const { return m_top->child(row); }
    // The first top-level node: the archive root in any well-formed archive.
    ArchiveNode *root() const { return m_top->firstChild(); }

    // Appends a node as the last child of `parent` (nullptr: the last top-level node) and
    // returns it. The record is copied into the node.
    ArchiveNode *addNode(ArchiveNode *parent, const QString &name, const TFileInfo &info);

    // Bulk loading without a copy per record: returns room for `count` records, uninitialised,
    // to be filled by the caller and then placed in order with addReservedNode. Room never
    // placed is dropped with the tree.
    std::span<TFileInfo> reserveRecords(int count);
    // Places the next reserved record as the last child of `parent` (nullptr: top level).
    // At most as many calls as reserveRecords gave room for, and no addNode in between.
    ArchiveNode *addReservedNode(ArchiveNode *parent, QString &&name);

    // Takes `nodes`, each with everything below it, out of the tree; a node below another one
    // of them counts once. Their names and records are wiped; their memory stays with the
    // tree, so a pointer kept elsewhere can still ask removed(). Later siblings move up.
    // Returns the number of nodes taken out.
    int remove(std::span<ArchiveNode *const> nodes);

    // Number of nodes, root included.
    int nodeCount() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    void clear();

    // The CRC-32 of the header and node table the tree was last loaded from or saved to
    // (TableFingerprint); nothing for a tree built in memory. A save compares it with the
    // file, so that a change made meanwhile by another program is never overwritten.
    std::optional<uint32_t> tableFingerprint() const { return m_tableFingerprint; }
    void setTableFingerprint(std::optional<uint32_t> fingerprint) { m_tableFingerprint = fingerprint; }

    class PreOrderIterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ArchiveNode *;
        using difference_type = std::ptrdiff_t;
        using pointer = ArchiveNode **;
        using reference = ArchiveNode *;

        PreOrderIterator() = default;
        PreOrderIterator(ArchiveNode *node, const ArchiveNode *subtreeRoot) : m_node(node), m_limit(subtreeRoot) {}
        ArchiveNode *operator*() const { return m_node; }
        PreOrderIterator &operator++() { m_node = NextPreOrder(m_node, m_limit); return *this; }
        PreOrderIterator operator++(int) { auto old = *this; ++*this; return old; }
        bool operator==(const PreOrderIterator &other) const { return m_node == other.m_node; }

    private:
        ArchiveNode *m_node = nullptr;
        const ArchiveNode *m_limit = nullptr;
    };

    struct PreOrderRange {
        ArchiveNode *first;
        const ArchiveNode *limit;
        PreOrderIterator begin() const { return PreOrderIterator(first, limit); }
        PreOrderIterator end() const { return PreOrderIterator(); }
    };

    // Every node in pre-order, starting with the first top-level node.
    PreOrderRange preOrder() const { return {root(), nullptr}; }
    // `node` and every node below it, in pre-order.
    static PreOrderRange subtree(ArchiveNode *node) { return {node, node}; }

private:
    // Room for `capacity` nodes and their records. Nodes are constructed as they are placed;
    // room is mapped at once when it is `filledNow`, and otherwise costs nothing until used.
    struct Block {
        Block(int room, bool filledNow);
        Block(Block &&other) noexcept;
        Block &operator=(Block &&) = delete;
        ~Block();

        ArchiveNode *nodes;
        TFileInfo *records = nullptr;
        int capacity;
        int used = 0;
    };
    Block &blockWithRoom();
    ArchiveNode *place(ArchiveNode *parent, Block &block);

    std::unique_ptr<ArchiveNode> m_top;
    std::vector<Block> m_blocks;
    int m_count = 0;
    std::optional<uint32_t> m_tableFingerprint;
};

} // namespace arkelo
