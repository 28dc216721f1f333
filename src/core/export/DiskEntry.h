#pragma once

// What a path names on disk, seen without following a symbolic link, and the identity
// (device and inode) that tells whether two paths reach one file. Output is judged by
// identity, never by the text of a path: the archive may be reached by another path.

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace arkelo {

struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;

    friend auto operator<=>(const FileIdentity &, const FileIdentity &) = default;
};

struct DiskEntry {
    // Link is a symbolic link, a dangling one too; Other is anything else but a directory:
    // a file, a device.
    enum class Kind { None, Directory, Link, Other };
    Kind kind = Kind::None;
    FileIdentity identity;  // of the entry itself: a link's own, not its target's

    bool exists() const { return kind != Kind::None; }
};

// The entry `path` names itself. A path that cannot be examined counts as no entry; writing
// there then fails with the system's reason.
DiskEntry LookUpDiskEntry(const QString &path);
// The same for the entry `name` of the open directory `directory`.
DiskEntry LookUpDiskEntryIn(int directory, const QString &name);

// The file `path` reaches, links followed; nothing when it reaches none.
std::optional<FileIdentity> IdentityOfFile(const QString &path);
// The file an open descriptor reaches.
std::optional<FileIdentity> IdentityOfOpenFile(int fd);

} // namespace arkelo
