#pragma once

// Previous and next among a folder's photos, shared by the photo panel and the viewer.

#include "core/archive/ArchiveTree.h"

namespace arkelo {

// The nearest sibling of `node` in tree order, before or after it, that is a photo; items of
// other kinds and folders are passed over. nullptr when there is none (no wrap-around).
ArchiveNode *SiblingPhoto(const ArchiveNode *node, bool forward);

} // namespace arkelo
