#pragma once

// Deleting from an archive: items, folders with everything below them, and any mix of them,
// as one all-or-nothing change (ArchiveChange.h). The table is written without them and the
// slots it no longer counts are zeroed, so no encrypted name or position of a deleted node
// stays readable in the file; their content stays where it is, as unused space
// (UnusedSpace.h), until the archive is rewritten whole.

#include "ArchiveChange.h"
#include "ArchiveError.h"
#include "ArchiveTree.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace arkelo {

// What a selection deletes. A node inside a selected folder counts once, with its folder.
struct Deletion {
    std::vector<ArchiveNode *> nodes;  // the selected nodes with no selected ancestor, in selection order
    int items = 0;                     // items that go, those below selected folders included
    int folders = 0;                   // folders that go, the same
    int64_t plainSize = 0;             // FileSize of those items: what the user knows as their size

    bool empty() const { return nodes.empty(); }
};

// The deletion of `selected` (nodes of one tree; duplicates and removed nodes are ignored).
// Unsupported when it holds a top-level node: the archive root is never deleted.
ArchiveError PlanDeletion(std::span<ArchiveNode *const> selected, Deletion &deletion);

// Deletes inside a change already begun (before the tree was loaded, as lkbx does), which it
// commits or, after an error, rolls back. On success the nodes are out of the tree
// (ArchiveTree::remove); on error the tree and the file are as they were. The refusals are
// those of SaveNodeTable: a table changed on disk since the tree was loaded (ChangedOnDisk),
// and those of ArchiveChange::begin.
ArchiveError DeleteNodes(ArchiveTree &tree, const Deletion &deletion, ArchiveChange &change);

// The same as a change of its own: takes the writer lock (Busy after the wait), refuses an
// archive with several names, then as above.
ArchiveError DeleteNodes(ArchiveTree &tree, const Deletion &deletion, const QString &archiveFileName,
                         const LockWait &wait = {});

} // namespace arkelo
