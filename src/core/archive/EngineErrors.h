#pragma once

// The one error rule of the engines: what they return is an ArchiveError value. Inside an
// engine a step may leave early by throwing ArchiveFailure (Fail) or let the stream layer's
// exceptions pass; the engine's public function catches them all at its boundary and turns
// them into its result with ErrorFromCurrentException. Nothing thrown crosses a boundary.

#include "ArchiveError.h"

#include <QString>

#include <string>

namespace arkelo {

// Thrown inside an engine to leave it with a prepared error value.
struct ArchiveFailure {
    ArchiveError error;
};

[[noreturn]] inline void Fail(ArchiveErrorCode code, const QString &message)
{
    throw ArchiveFailure{MakeArchiveError(code, message)};
}

// The error for an exception caught at an engine's boundary (call from a catch block).
// Never throws: out of memory, a thread that cannot start and any other exception become
// RunTime errors.
ArchiveError ErrorFromCurrentException();

// A file name as the system takes it.
std::string LocalPath(const QString &path);

} // namespace arkelo
