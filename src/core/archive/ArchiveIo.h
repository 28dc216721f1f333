#pragma once

// Internal helpers of the archive engines: opening files by QString name, and turning the
// exceptions of the stream layer into ArchiveError values at the engines' boundary.

#include "ArchiveError.h"
#include "core/crypto/Stream.h"

#include <QString>

#include <exception>
#include <string>

namespace arkelo::archive_detail {

std::string LocalPath(const QString &path);

// Thrown inside an engine to leave it with a prepared error value.
struct ArchiveFailure {
    ArchiveError error;
};

[[noreturn]] inline void Fail(ArchiveErrorCode code, const QString &message)
{
    throw ArchiveFailure{MakeArchiveError(code, message)};
}

// The error for an exception caught at an engine's boundary (call from a catch block).
ArchiveError CurrentExceptionAsError();

} // namespace arkelo::archive_detail
