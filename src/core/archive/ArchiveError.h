#pragma once

// The error value of the engines: what went wrong, as a code the front ends can map to their
// own texts, and a message with context for logs and the command line ("node 17: TextLen 612
// exceeds 550"). Every engine function that can fail returns one (or a result holding one),
// and none may be dropped unread: the type is [[nodiscard]]. See EngineErrors.h for how
// engines produce them.

#include <QString>

namespace arkelo {

enum class ArchiveErrorCode {
    None,
    FileSystem,        // open, create, read, write or resize failed (message has the reason)
    ShortFile,         // the file ends inside the header, the node table or a region
    DamagedHeader,     // a header field no reader may use (NodeTablePosition, NodeCount)
    DamagedRecord,     // a node record no reader may use (TextLen, Level, a region)
    NameTooLong,       // a name of more than 264 UTF-16 code units
    TooManyNodes,      // the tree would exceed MaxArchiveNodes
    Unsupported,       // an operation this build does not offer
    CrcMismatch,       // a content decrypts but its CRC-32 differs from the recorded one
    Busy,              // another program is changing the archive
    ChangedOnDisk,     // the node table is no longer the one the tree was loaded from
    NotAnArchive,      // too short for an archive, or a header that is not an archive's
    WrongPassword,     // an archive's header whose digest is not the password's
    RunTime,           // out of memory, a thread that could not start, any other failure
    PhotoUndecodable,  // an imported photo that does not decode as a picture
    MediaPackMissing,  // the media pack (LibAV) could not be loaded
    MediaUnreadable,   // the media pack cannot read an imported video or audio file
    Cancelled,
};

struct [[nodiscard]] ArchiveError {
    ArchiveErrorCode code = ArchiveErrorCode::None;
    QString message;

    bool ok() const { return code == ArchiveErrorCode::None; }
    explicit operator bool() const { return !ok(); }  // true when there is an error
};

inline ArchiveError MakeArchiveError(ArchiveErrorCode code, const QString &message)
{
    return ArchiveError{code, message};
}

} // namespace arkelo
