#pragma once

// The table of the pack LoadMediaPack loaded, for the objects of this folder.

#include "MediaPackApi.h"

namespace arkelo::media_detail {

// Null until a pack is loaded; then the same table for the rest of the process.
const mediapack::PackTable *LoadedPackTable();

} // namespace arkelo::media_detail
