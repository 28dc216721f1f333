#pragma once

// A decrypt job: items, folders or the whole archive decrypted into a chosen directory.
//
// Each root of the job goes into the directory: an item as a file there, a folder (or the
// archive root) by its contents, its items as files and its subfolders, empty ones too, as
// directories below. Every file is checked against its recorded CRC-32; a mismatch is
// reported for that file, the file is kept and the job goes on. An existing entry (a link,
// dangling or not, counts as one) is replaced or skipped as the overwrite choice says, asking
// through a callback when it must; a link is replaced itself, never written through.
//
// Nothing is destroyed on the way: each file is written without a name (PendingOutputFile.h)
// and named over its final one only when complete and durable, so a cancel, a failure, a
// full disk or a kill leaves no partial file and no hidden one, and an old file stays whole.
// Finished files are made durable and named a batch at a time (OutputBatch.h), at the latest when the job ends;
// a file with a CRC mismatch is in place before it is reported. Cancelling stops
// after the chunk in progress: files finished before stay, nothing further is started. An
// item whose name on disk is the archive itself, or a file this job wrote before (two names
// can become one through SafeDiskName), is written under a unique name instead, without
// asking, and reported; identity is by device and inode, so another path to the archive is
// caught too. A directory under an item's name is an error for that item alone.
//
// Names from the archive pass through SafeDiskName before they touch the disk; each name
// that had to change is reported. A damaged item record is reported for that item and the
// job goes on; a directory that cannot be made, or an output that cannot be created or
// written, ends the job with an error. Below the chosen directory, a link (to anything,
// dangling too) or a file where a folder's directory goes makes one that cannot be made: it
// is never gone through, so nothing is written outside the chosen directory. Every folder
// is held open and worked in through its descriptor (OutputFolder.h), so a folder swapped
// for a link while the job runs cannot lead it outside either.

#include "core/archive/ArchiveError.h"
#include "core/archive/ArchiveRef.h"
#include "core/archive/ArchiveTree.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace arkelo {

// The answer to a file that already exists, kept between collisions of one job.
enum class TOverwriteChoice {
    ocAsk = 0,          // ask at the next collision (the start of every job)
    ocOverwrite = 1,    // overwrite this one; ask again next time
    ocOverwriteAll = 2, // overwrite this and every later one without asking
    ocSkip = 3,         // skip this one; ask again next time
    ocSkipAll = 4,      // skip this and every later one without asking
};

struct DecryptedFile {
    // Blocked: a directory has the output's name; nothing was written for the item.
    enum class Outcome { Written, CrcMismatch, Skipped, Damaged, Blocked };
    const ArchiveNode *node = nullptr;
    QString path;                   // the output file
    Outcome outcome = Outcome::Written;
    uint32_t crc32 = 0;             // computed, for Written and CrcMismatch
    ArchiveError error;             // why, for Damaged and Blocked
};

struct DecryptJobCallbacks {
    // Called for an existing file while the choice is ocAsk, ocOverwrite or ocSkip; returns
    // the new choice, or nothing to cancel the job (the file is left untouched). Without it,
    // existing files are skipped.
    std::function<std::optional<TOverwriteChoice>(const QString &path)> askOverwrite;
    // Encrypted bytes done against the job's total (TotalEncryptSize of its roots); skipped
    // files count as done.
    std::function<void(int64_t done, int64_t total)> onProgress;
    // The output file about to be written (or skipped).
    std::function<void(const QString &path)> onFile;
    // Each item's outcome as soon as it is known, before the next item starts, so that a
    // CRC mismatch can be told while the job is still at that file.
    std::function<void(const DecryptedFile &file)> onFileDone;
    const std::atomic<bool> *cancel = nullptr;
};

struct RenamedOnDisk {
    const ArchiveNode *node = nullptr;
    QString archiveName;            // the name in the archive
    QString diskName;               // the name used on disk
};

// An item written under a unique name (MakeUniqueName's style: "a (1).txt") because its own
// would have replaced the archive or a file written earlier by the job.
struct DivertedFile {
    enum class Reason { Archive, EarlierOutput };
    const ArchiveNode *node = nullptr;
    QString intendedPath;
    QString path;                   // the one used
    Reason reason = Reason::Archive;
};

struct DecryptJobResult {
    std::vector<DecryptedFile> files;       // in job order
    std::vector<RenamedOnDisk> renamed;
    std::vector<DivertedFile> diverted;
    ArchiveError error;                     // what ended the job early (Cancelled after a cancel)
    QString failedDirectory;                // the directory that could not be made, when that ended it
    int64_t total = 0;

    bool ok() const { return error.ok(); }
    int count(DecryptedFile::Outcome outcome) const;
};

// Runs a job over `roots` (null entries are skipped) into `directory`, which is created
// with any missing parents and may be a link. The archive is opened by name for each item.
DecryptJobResult RunDecryptJob(const ArchiveRef &archive, const std::vector<const ArchiveNode *> &roots,
                               const QString &directory, const DecryptJobCallbacks &callbacks = {});

} // namespace arkelo
