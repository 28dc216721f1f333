#pragma once

// An output file written without a name (O_TMPFILE) and given its final one only when
// complete: a failure, a cancel, a full disk or a kill never leaves plaintext on disk under
// any name, and a file already there stays whole until the new one replaces it. On a file
// system without unnamed files it is written under a hidden pending name beside its final
// one (PendingFileName), readable by its owner only, that the next job in the folder removes
// if a kill left it. Names are entries of a directory held open (OutputFolder), never
// reached by a path.

#include "DiskEntry.h"
#include "OutputFolder.h"
#include "core/file/Stream.h"

#include <QString>

#include <memory>

namespace arkelo {

class PendingOutputFile {
public:
    // Creates a new file without a name (or, where the file system makes none, under a
    // pending name no entry had) in `folder`, for the final name `name` there. Throws
    // EFileError.
    PendingOutputFile(std::shared_ptr<const OutputFolder> folder, const QString &name);
    // The same in the directory of `finalPath`.
    explicit PendingOutputFile(const QString &finalPath);
    // Removes the file unless it was committed.
    ~PendingOutputFile();
    PendingOutputFile(const PendingOutputFile &) = delete;
    PendingOutputFile &operator=(const PendingOutputFile &) = delete;

    Stream &stream() { return *m_file; }

    // Syncs the data to disk (so a power loss never leaves an empty file under the final
    // name), puts the file in place and syncs the directory. Throws EFileError; the file is
    // then still removed by the destructor unless it was put in place.
    void commit();

    // Gives the complete file, once the caller has made it durable (a batch syncs many at
    // once, OutputBatch), the permissions of an ordinary new file and its final name, over
    // what is there (a link itself, not its target), and closes it. The caller syncs the
    // folder. Throws EFileError.
    void putInPlace();

    const std::shared_ptr<const OutputFolder> &folder() const { return m_folder; }
    const QString &finalPath() const { return m_finalPath; }
    // The file's own, which its naming keeps.
    const FileIdentity &identity() const { return m_identity; }

private:
    void createNamed();

    std::shared_ptr<const OutputFolder> m_folder;
    QString m_name;
    QString m_temporaryName;  // the pending name, while it has one
    QString m_finalPath;
    std::unique_ptr<FileStream> m_file;  // open until put in place: an unnamed file lives by it
    FileIdentity m_identity;
    bool m_committed = false;
};

} // namespace arkelo
