#pragma once

// An output file written under a hidden temporary name beside its final one and put in
// place only when complete: a failure, a cancel or a full disk never leaves a partial file
// under the final name, and a file already there stays whole until the new one replaces it.
// Both names are entries of a directory held open (OutputFolder), never reached by a path.

#include "DiskEntry.h"
#include "OutputFolder.h"
#include "core/file/Stream.h"

#include <QString>

#include <memory>

namespace arkelo {

class PendingOutputFile {
public:
    // Creates a new temporary file, under a name no entry had, in `folder`, for the final
    // name `name` there. Throws EFileError.
    PendingOutputFile(std::shared_ptr<const OutputFolder> folder, const QString &name);
    // The same in the directory of `finalPath`.
    explicit PendingOutputFile(const QString &finalPath);
    // Removes the temporary file unless it was committed.
    ~PendingOutputFile();
    PendingOutputFile(const PendingOutputFile &) = delete;
    PendingOutputFile &operator=(const PendingOutputFile &) = delete;

    Stream &stream() { return *m_file; }

    // Syncs the data to disk (so a power loss never leaves an empty file under the final
    // name), closes the file, renames it over the final name (replacing a link there, not
    // its target) and syncs the directory. Throws EFileError; the temporary file is then
    // still removed by the destructor unless the rename was made.
    void commit();

    // The two halves of commit() for a batch that syncs many files at once (OutputBatch):
    // closes the complete file without a sync, then, once the caller has made it durable,
    // renames it into place. The caller syncs the folder.
    void finish();
    void putInPlace();

    const std::shared_ptr<const OutputFolder> &folder() const { return m_folder; }
    const QString &finalPath() const { return m_finalPath; }
    const QString &temporaryPath() const { return m_temporaryPath; }
    // The file's own, which its rename keeps.
    const FileIdentity &identity() const { return m_identity; }

private:
    std::shared_ptr<const OutputFolder> m_folder;
    QString m_name;
    QString m_temporaryName;
    QString m_finalPath;
    QString m_temporaryPath;
    std::unique_ptr<FileStream> m_file;
    FileIdentity m_identity;
    bool m_committed = false;
};

} // namespace arkelo
