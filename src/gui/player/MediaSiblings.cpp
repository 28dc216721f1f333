/*
 * Steps through a folder's children from a node, one way, until a video or audio item turns up.
 */
#include "MediaSiblings.h"

namespace arkelo {

bool IsMediaNode(const ArchiveNode *node)
{
    return node
           && (node->imageIndex() == int32_t(ItemKind::Video) || node->imageIndex() == int32_t(ItemKind::Audio));
}

ArchiveNode *SiblingMedia(const ArchiveNode *node, bool forward)
{
    const ArchiveNode *parent = node ? node->parent() : nullptr;
    // A null node and a node without a parent both end here.
    if (!parent)
        return nullptr;
    const int step = forward ? 1 : -1;
    for (int row = node->row() + step; row >= 0 && row < parent->childCount(); row += step) {
        ArchiveNode *sibling = parent->child(row);
        if (IsMediaNode(sibling))
            return sibling;
    }
    return nullptr;
}

} // namespace arkelo
