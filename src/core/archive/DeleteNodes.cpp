/*
 * Turns a selection of nodes into a plan and carries the plan out on the file and then on the
 * tree. The plan holds plain node pointers, so it must be used with the tree it was made from,
 * before that tree is cleared.
 */
#include "DeleteNodes.h"

#include "NodeTable.h"

#include <algorithm>
#include <unordered_set>

namespace arkelo {

namespace {

// Climbs the parents and looks each one up by address, so the selection must be sorted by pointer
// value; the node itself is not tested.
bool hasAncestorAmong(const ArchiveNode *node, const std::vector<const ArchiveNode *> &sortedSelection)
{
    for (const ArchiveNode *p = node->parent(); p; p = p->parent())
        if (std::binary_search(sortedSelection.begin(), sortedSelection.end(), p))
            return true;
    return false;
}

} // namespace

ArchiveError PlanDeletion(std::span<ArchiveNode *const> selected, Deletion &deletion)
{
    deletion = {};
    std::vector<const ArchiveNode *> sorted;
    for (const ArchiveNode *node : selected)
        if (!node->removed())
            sorted.push_back(node);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    std::unordered_set<const ArchiveNode *> taken;
    for (ArchiveNode *node : selected) {
        // The order matters: a removed node has no place in the tree, so it must be skipped before
        // its parents are asked for. Selecting a folder, an item in it and the folder again leaves
        // just the folder in the plan, with the item counted once.
        if (node->removed() || hasAncestorAmong(node, sorted) || !taken.insert(node).second)
            continue;
        if (!node->parent()) {
            deletion = {};
            return MakeArchiveError(ArchiveErrorCode::Unsupported, QStringLiteral("the archive's root cannot be deleted"));
        }
        deletion.nodes.push_back(node);
        for (const ArchiveNode *n : ArchiveTree::subtree(node)) {
            if (n->isItem()) {
                ++deletion.items;
                deletion.plainSize = SaturatingAdd(deletion.plainSize, std::max<int64_t>(n->info().FileSize, 0));
            } else {
                ++deletion.folders;
            }
        }
    }
    return {};
}

ArchiveError DeleteNodes(ArchiveTree &tree, const Deletion &deletion, ArchiveChange &change)
{
    // The save needs the names and records that remove() wipes, and a failed save must leave the
    // tree whole, so the tree is changed last.
    if (ArchiveError error = SaveNodeTableWithout(tree, deletion.nodes, change))
        return error;
    tree.remove(deletion.nodes);
    return {};
}

ArchiveError DeleteNodes(ArchiveTree &tree, const Deletion &deletion, const QString &archiveFileName, const LockWait &wait)
{
    ArchiveChange change(archiveFileName);
    if (ArchiveError error = change.begin(wait))
        return error;
    return DeleteNodes(tree, deletion, change);
}

} // namespace arkelo
