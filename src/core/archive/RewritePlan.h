#pragma once

// Where every live region of an archive goes when the archive is written anew: the content,
// thumbnail and preview regions its records point at, placed one after another from the
// start of the payload area in the order they lie in the old file, so that the old file is
// read front to back and what no record points at is left behind. Regions that several
// records share stay shared.

#include "ArchiveFormat.h"

#include <cstdint>
#include <vector>

namespace arkelo {

struct RewriteRegion {
    enum class Kind { Content, Picture };

    Kind kind = Kind::Content;
    int64_t from = 0;    // in the old file
    int64_t to = 0;      // in the new file
    int64_t length = 0;
    int record = -1;     // the first record that points at it
};

struct RewritePlan {
    std::vector<TFileInfo> records;      // the records with their new positions
    std::vector<RewriteRegion> regions;  // in the order of `from`, each to be copied once
    int64_t newSize = DataStartPosition;
    int64_t regionBytes = 0;             // the sum of the regions' lengths
};

// The plan for `records`, which the table load has found undamaged (TableDamage.h). An item's
// empty content region moves to where the next region goes.
RewritePlan PlanRewrite(std::vector<TFileInfo> records);

} // namespace arkelo
