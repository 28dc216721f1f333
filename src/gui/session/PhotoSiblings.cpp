/*
 * Walks from the node's row towards one end of its parent's rows and stops at the first photo; a
 * node without a parent has no siblings.
 */
#include "PhotoSiblings.h"

namespace arkelo {

ArchiveNode *SiblingPhoto(const ArchiveNode *node, bool forward)
{
    const ArchiveNode *parent = node->parent();
    if (!parent)
        return nullptr;
    const int step = forward ? 1 : -1;
    for (int row = node->row() + step; row >= 0 && row < parent->childCount(); row += step) {
        ArchiveNode *sibling = parent->child(row);
        if (sibling->imageIndex() == int32_t(ItemKind::Photo))
            return sibling;
    }
    return nullptr;
}

} // namespace arkelo
