#pragma once

// Previous and next among a folder's video and audio items, for the player's buttons and
// its auto-advance.

#include "core/archive/ArchiveTree.h"

namespace arkelo {

bool IsMediaNode(const ArchiveNode *node);

// The nearest sibling of `node` in tree order, before or after it, that is a video or an
// audio item; folders and items of other kinds are passed over. nullptr when there is none
// (no wrap-around, never outside the folder).
ArchiveNode *SiblingMedia(const ArchiveNode *node, bool forward);

} // namespace arkelo
