#pragma once

// A tree node held by a window that may outlive the tree: the photo viewer and the player
// keep one across the archive's close. It gives the node back only while the tree it was
// taken from still holds it, so a freed node is never reached.

#include "NodeTreeModel.h"

#include <QPointer>

namespace arkelo {

class NodeHandle {
public:
    NodeHandle() = default;
    // `node` must belong to `model`'s tree as it is now.
    NodeHandle(const NodeTreeModel *model, ArchiveNode *node)
        : m_model(model), m_generation(model ? model->generation() : 0), m_node(model ? node : nullptr) {}

    // A handle on another node of the same tree, valid exactly as long as this one.
    NodeHandle sameTree(ArchiveNode *node) const
    {
        NodeHandle other = *this;
        other.m_node = node;
        return other;
    }

    // The node, or nullptr once its tree was released or replaced or the node deleted.
    ArchiveNode *get() const
    {
        ArchiveNode *node = held();
        return node && !node->removed() ? node : nullptr;
    }

    // Whether the node was deleted from the tree, which is still the one it was taken from:
    // a window that shows it closes.
    bool deleted() const
    {
        const ArchiveNode *node = held();
        return node && node->removed();
    }

private:
    ArchiveNode *held() const { return m_model && m_model->generation() == m_generation ? m_node : nullptr; }

    QPointer<const NodeTreeModel> m_model;
    quint64 m_generation = 0;
    ArchiveNode *m_node = nullptr;
};

} // namespace arkelo
