#pragma once

// The archive the window has open: its file and its keys, what its windows need to read
// items from it.

#include "core/archive/ArchiveRef.h"

namespace arkelo {

using OpenArchive = ArchiveRef;

} // namespace arkelo
