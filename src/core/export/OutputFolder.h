#pragma once

// A directory of a decrypt job, held open. What goes below it is made, looked up, written
// and renamed relative to the directory itself, never through a path: a folder swapped for
// a link while the job runs cannot lead it out of the chosen directory.

#include "DiskEntry.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>

namespace arkelo {

// The hidden name an output file has while it is written, where it has one at all: on a
// file system without unnamed files, or for the moment before it replaces a file. Such a
// file is held locked while its writer lives; one found unlocked was left by a crash or a
// kill, and the job that opens its folder next removes it.
QString PendingFileName();
bool IsPendingFileName(const QString &name);

class OutputFolder {
public:
    // The directory `path`, links followed, rid of pending files no writer holds any more.
    // Throws EFileError.
    static std::shared_ptr<const OutputFolder> Open(const QString &path);
    // The same, made first with its parents when missing: the directory the user chose.
    static std::shared_ptr<const OutputFolder> MakeChosen(const QString &path);

    ~OutputFolder();
    OutputFolder(const OutputFolder &) = delete;
    OutputFolder &operator=(const OutputFolder &) = delete;

    // The subdirectory `name`, made when missing, rid of pending files as Open(). A link there, to a directory or not, is
    // never gone through: when anything but a directory is in the way, or it cannot be made,
    // nothing is returned and `found` tells what was in the way (None when nothing was).
    std::shared_ptr<const OutputFolder> child(const QString &name, DiskEntry::Kind &found) const;
    // The directory that holds this one, provided it is still the one known as `expected`:
    // for going back up once the job let go of it.
    std::shared_ptr<const OutputFolder> parent(const QString &parentPath, const FileIdentity &expected) const;

    // The entry `name` names itself, a link not followed.
    DiskEntry entry(const QString &name) const;
    // Every entry's name, hidden ones too.
    QStringList entryNames() const;

    int descriptor() const { return m_fd; }
    const QString &path() const { return m_path; }
    // The path as the file calls take it, for their errors.
    std::string encodedPath() const;
    const FileIdentity &identity() const { return m_identity; }

private:
    OutputFolder(int fd, const QString &path);
    void removeLeftovers() const;

    int m_fd;
    QString m_path;
    FileIdentity m_identity;
};

} // namespace arkelo
