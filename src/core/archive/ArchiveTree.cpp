#include "ArchiveTree.h"

namespace arkelo {

ArchiveNode *ArchiveNode::nextSibling() const
{
    const auto next = static_cast<size_t>(m_row) + 1;
    return next < m_parent->m_children.size() ? m_parent->m_children[next].get() : nullptr;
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

ArchiveTree::ArchiveTree()
    : m_top(new ArchiveNode)
{
}

ArchiveTree::~ArchiveTree()
{
    clear();
}

ArchiveNode *ArchiveTree::addNode(ArchiveNode *parent, const QString &name, const TFileInfo &info)
{
    ArchiveNode *owner = parent ? parent : m_top.get();
    std::unique_ptr<ArchiveNode> node(new ArchiveNode);
    node->m_name = name;
    node->m_info = info;
    node->m_parent = owner;
    node->m_row = owner->childCount();
    owner->m_children.push_back(std::move(node));
    ++m_count;
    return owner->m_children.back().get();
}

void ArchiveTree::clear()
{
    if (!m_top)
        return;
    // Released from the leaves up, so a deep chain cannot exhaust the stack through nested
    // destructors.
    std::vector<std::unique_ptr<ArchiveNode>> pending = std::move(m_top->m_children);
    m_top->m_children.clear();
    while (!pending.empty()) {
        std::unique_ptr<ArchiveNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->m_children)
            pending.push_back(std::move(child));
    }
    m_count = 0;
}

} // namespace arkelo
