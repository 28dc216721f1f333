#include "ArchiveTree.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>

namespace arkelo {

namespace {
// The first block of a tree built node by node; each later one is as large as the tree.
constexpr int FirstBlockCapacity = 16;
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

ArchiveTree::Block::Block(int room)
    : nodes(std::allocator<ArchiveNode>().allocate(static_cast<size_t>(room)))
    // Left uninitialised: each record is filled before its node is placed.
    , records(new TFileInfo[static_cast<size_t>(room)])
    , capacity(room)
{
}

ArchiveTree::Block::Block(Block &&other) noexcept
    : nodes(std::exchange(other.nodes, nullptr))
    , records(std::move(other.records))
    , capacity(std::exchange(other.capacity, 0))
    , used(std::exchange(other.used, 0))
{
}

ArchiveTree::Block::~Block()
{
    if (!nodes)
        return;
    std::destroy_n(nodes, used);
    std::allocator<ArchiveNode>().deallocate(nodes, static_cast<size_t>(capacity));
}

ArchiveTree::ArchiveTree()
    : m_top(new ArchiveNode)
{
}

ArchiveTree::~ArchiveTree() = default;

ArchiveTree::Block &ArchiveTree::blockWithRoom()
{
    if (m_blocks.empty() || m_blocks.back().used == m_blocks.back().capacity)
        reserveRecords(std::max(FirstBlockCapacity, m_count));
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
    m_blocks.emplace_back(std::max(count, 0));
    return {m_blocks.back().records.get(), static_cast<size_t>(m_blocks.back().capacity)};
}

ArchiveNode *ArchiveTree::addReservedNode(ArchiveNode *parent, QString &&name)
{
    assert(!m_blocks.empty() && m_blocks.back().used < m_blocks.back().capacity);
    ArchiveNode *node = place(parent, m_blocks.back());
    node->m_name = std::move(name);
    return node;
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
