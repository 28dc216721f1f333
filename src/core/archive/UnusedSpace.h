#pragma once

// How much of an archive file no live node references: the content, thumbnails and preview
// pictures of deleted items, and whatever else lies in the payload area outside every
// region the table names. Only a rewrite of the whole archive gives that space back.

#include "ArchiveTree.h"

#include <cstdint>

namespace arkelo {

// The bytes of the payload area of a file of `fileSize` bytes that no region of an item of
// `tree` covers (regions that overlap count once, parts past the end of the file not at all).
// Cheap on a loaded tree: no file access, one sort of its regions.
int64_t UnusedBytes(const ArchiveTree &tree, int64_t fileSize);

} // namespace arkelo
