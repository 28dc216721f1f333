#pragma once

// Internal helpers of the archive engines: opening files by QString name, turning the
// exceptions of the stream layer into ArchiveError values at the engines' boundary, and
// handling the password so that no copy of it outlives its use unwiped.

#include "ArchiveError.h"
#include "core/crypto/AES.h"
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
// Never throws: out of memory, a thread that cannot start and any other exception become
// RunTime errors.
ArchiveError CurrentExceptionAsError();

// The password's UTF-16 code units for the key rules, copied straight from the QString and
// wiped when this goes.
class PasswordUnits {
public:
    explicit PasswordUnits(const QString &password);
    ~PasswordUnits();
    PasswordUnits(const PasswordUnits &) = delete;
    PasswordUnits &operator=(const PasswordUnits &) = delete;
    const std::u16string &units() const { return m_units; }

private:
    std::u16string m_units;
};

// The content key's schedules, with the key bytes wiped once they are expanded.
TAESEncryptSchedule ContentEncryptSchedule(const QString &password);
TAESDecryptSchedule ContentDecryptSchedule(const QString &password);

// Overwrites `text`'s characters with zeros in place when no other QString shares them (its
// length stays). A shared buffer is left alone: its other owners still use it, and the last
// of them wipes it.
void WipeUnsharedString(QString &text);

} // namespace arkelo::archive_detail
