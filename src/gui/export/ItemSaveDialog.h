#pragma once

// The save dialog of a single item: its title, options, one-entry filter by the item's kind
// and extension, and the item's name, made safe for the disk, as the file name.

#include "gui/common/Dialogs.h"

namespace arkelo {

class ArchiveNode;

// Fills `dialog` for `node` (an item): the filter's label by the extension tests, "未知文件"
// when none matches; an item name without extension gets the pattern "*" and no default
// extension.
void PrepareItemSaveDialog(FileRequest &dialog, const ArchiveNode &node);

// As PrepareItemSaveDialog, with the label "视频文件" whatever the item's kind (the video
// preview's command).
void PrepareVideoSaveDialog(FileRequest &dialog, const ArchiveNode &node);

} // namespace arkelo
