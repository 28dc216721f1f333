#pragma once

// The new file of an archive that is written anew (RewriteArchive.h), beside the old one in
// its folder: without a name (O_TMPFILE) while it is written, so that a kill leaves nothing
// on disk, and renamed over the archive only when complete. On a file system without unnamed
// files, and for the moment between naming it and the rename, it has a hidden name
// (".NAME.rewrite-XXXXXXXX") and is flock'd: the next rewrite of the archive removes what is
// there unlocked, a kill's leftover.

#include "core/file/Stream.h"

#include <memory>
#include <string>

namespace arkelo {

class RewriteFile {
public:
    // For the archive at `archivePath` (no link: the file itself). Removes leftovers, then
    // creates the file. Throws EFileError.
    explicit RewriteFile(const std::string &archivePath);
    // Removes the file unless it replaced the archive.
    ~RewriteFile();
    RewriteFile(const RewriteFile &) = delete;
    RewriteFile &operator=(const RewriteFile &) = delete;

    FileStream &stream() { return *m_file; }
    // The folder, for its free space.
    const std::string &folderPath() const { return m_folderPath; }

    // Makes the file durable with the owner and permissions of `old`, renames it over the
    // archive and makes the rename durable. Throws EFileError; until the rename the archive
    // is as it was.
    void replace(const FileStream &old);

    // Whether `name` is one this class gives the file of the archive `archiveName`.
    static bool IsLeftoverName(const std::string &name, const std::string &archiveName);

private:
    void removeLeftovers();
    void createNamed();

    std::string m_folderPath;
    std::string m_archiveName;
    std::string m_hiddenName;  // while the file has it
    int m_folder = -1;
    std::unique_ptr<FileStream> m_file;
    bool m_replaced = false;
};

} // namespace arkelo
