#include "ArchiveTree.h"

#include "PageMapping.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace arkelo {

namespace {
// The first block of a tree built node by node; each later one is as large as the tree.
constexpr int FirstBlockCapacity = 16;

// A whole table's room is megabytes, each page first touched by the load. In 2 MiB pages
// that is a few faults instead of thousands: where a hypervisor traps every fault, a
// program's first load of a 20,000-node table takes a fifth of the time. Room that the
// allocator hands out again is already touched, so only the advice is ours. Room about to be
// filled whole is mapped at once besides; room for a tree that grows is left to its first use.
void *allocateRoom(size_t bytes, bool filledNow)
{
#ifdef MADV_HUGEPAGE
    constexpr uintptr_t HugePage = uintptr_t(2) << 20;
    if (bytes >= HugePage / 2) {
        // A huge page more, so that the advice reaches the end of the room.
        const size_t taken = bytes + HugePage;
        void *room = ::operator new(taken);
        const uintptr_t first = (reinterpret_cast<uintptr_t>(room) + HugePage - 1) & ~(HugePage - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(room) + taken) & ~(HugePage - 1);
        (void)madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);  // refused, pages stay small
        if (filledNow)
            MapPagesNow(room, bytes);
        return room;
    }
#endif
    (void)filledNow;
    return ::operator new(bytes);
}
} // namespace

ArchiveNode *ArchiveNode::nextSibling() const
{
    const auto next = static_cast<size_t>(m_row) + 1;
    return next < m_parent->m_children.size() ? m_parent->m_children[next] : nullptr;
}

int ArchiveNode::depth() const
{
    int depth = 0;
    for (const ArchiveNode *p = parent(); p; p = p->parent())
        ++depth;
    return depth;
}

ArchiveNode *NextPreOrder(const ArchiveNode *node, const ArchiveNode *subtreeRoot)
{
    if (ArchiveNode *child = node->firstChild())
        return child;
    for (const ArchiveNode *n = node; n && n != subtreeRoot; n = n->parent()) {
        if (ArchiveNode *sibling = n->nextSibling())
            return sibling;
    }
    return nullptr;
}

ArchiveTree::Block::Block(int room, bool filledNow)
    : nodes(static_cast<ArchiveNode *>(allocateRoom(static_cast<size_t>(room) * sizeof(ArchiveNode), filledNow)))
    , capacity(room)
{
    // Left uninitialised: each record is filled before its node is placed.
    try {
        records = static_cast<TFileInfo *>(allocateRoom(static_cast<size_t>(room) * sizeof(TFileInfo), filledNow));
    } catch (...) {
        ::operator delete(nodes);
        throw;
    }
}

ArchiveTree::Block::Block(Block &&other) noexcept
    : nodes(std::exchange(other.nodes, nullptr))
    , records(std::exchange(other.records, nullptr))
    , capacity(std::exchange(other.capacity, 0))
    , used(std::exchange(other.used, 0))
{
}

ArchiveTree::Block::~Block()
{
    if (!nodes)
        return;
    std::destroy_n(nodes, used);
    ::operator delete(nodes);
    ::operator delete(records);
}

ArchiveTree::ArchiveTree()
    : m_top(new ArchiveNode)
{
}

ArchiveTree::~ArchiveTree() = default;

ArchiveTree::Block &ArchiveTree::blockWithRoom()
{
    if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().capacity)
        m_blocks.emplace_back(std::max(FirstBlockCapacity, m_count), false);
    return m_blocks.back();
}

ArchiveNode *ArchiveTree::place(ArchiveNode *parent, Block &block)
{
    ArchiveNode *owner = parent ? parent : m_top.get();
    ArchiveNode *node = new (&block.nodes[block.used]) ArchiveNode;
    node->m_info = &block.records[static_cast<size_t>(block.used)];
    ++block.used;
    node->m_parent = owner;
    node->m_row = owner->childCount();
    owner->m_children.push_back(node);
    ++m_count;
    return node;
}

ArchiveNode *ArchiveTree::addNode(ArchiveNode *parent, const QString &name, const TFileInfo &info)
{
    ArchiveNode *node = place(parent, blockWithRoom());
    node->m_name = name;
    *node->m_info = info;
    return node;
}

std::span<TFileInfo> ArchiveTree::reserveRecords(int count)
{
    m_blocks.emplace_back(std::max(count, 0), true);
    return {m_blocks.back().records, static_cast<size_t>(m_blocks.back().capacity)};
}

ArchiveNode *ArchiveTree::addReservedNode(ArchiveNode *parent, QString &&name)
{
    assert(!m_blocks.empty() && m_blocks.back().used < m_blocks.back().capacity);
    ArchiveNode *node = place(parent, m_blocks.back());
    node->m_name = std::move(name);
    return node;
}

int ArchiveTree::remove(std::span<ArchiveNode *const> nodes)
{
    // Marked first and unlinked per parent afterwards: a selection of many siblings costs one
    // pass over their parent's children, not one per node.
    std::vector<ArchiveNode *> parents;
    int removedCount = 0;
    for (ArchiveNode *top : nodes) {
        if (top->m_removed)
            continue;
        parents.push_back(top->m_parent);
        for (ArchiveNode *node : subtree(top)) {
            if (node->m_removed)
                continue;  // listed before a folder above it
            node->m_removed = true;
            node->m_name = QString();
            std::memset(static_cast<void *>(node->m_info), 0, sizeof(TFileInfo));
            ++removedCount;
        }
    }
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    for (ArchiveNode *parent : parents) {
        if (parent->m_removed)
            continue;
        std::erase_if(parent->m_children, [](const ArchiveNode *child) { return child->m_removed; });
        for (size_t row = 0; row < parent->m_children.size(); ++row)
            parent->m_children[row]->m_row = static_cast<int>(row);
    }
    m_count -= removedCount;
    return removedCount;
}

void ArchiveTree::clear()
{
    if (!m_top)
        return;
    // Children do not own their nodes, so dropping the blocks frees a tree of any depth
    // without recursion.
    m_top->m_children.clear();
    m_blocks.clear();
    m_count = 0;
    m_tableFingerprint.reset();
}

} // namespace arkelo
