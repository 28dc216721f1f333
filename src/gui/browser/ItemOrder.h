#pragma once

// The details view's sort order: folders first whatever the direction, then the column's
// value, names compared in the user's locale without regard to case, digits as numbers (so
// "2" comes before "10").
// Equal values keep the names' order, and equal names the archive's.

#include "core/archive/ArchiveTree.h"

#include <Qt>

#include <vector>

namespace arkelo {

// Sorts `nodes` by ItemListModel column `column`; a column outside the model's leaves them
// as they are (the archive's order).
void SortListNodes(std::vector<ArchiveNode *> &nodes, int column, Qt::SortOrder order);

} // namespace arkelo
