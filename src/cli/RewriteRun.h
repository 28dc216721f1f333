#pragma once

// What `compact` and `passwd` share: the archive written anew (RewriteArchive.h) with its
// progress on a terminal and Ctrl-C as the cancel, and the engine's refusals as messages
// and exit statuses.

#include "core/archive/RewriteArchive.h"

#include <QString>

namespace arkelo::cli {

// Throws CommandFailure: ExitCrcMismatch for a content that fails its CRC-32, ExitInterrupted
// after Ctrl-C, and as ThrowOnError says otherwise.
RewriteOutcome RunRewrite(const ArchiveRef &archive, RewriteOptions options);

} // namespace arkelo::cli
