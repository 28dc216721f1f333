#pragma once

// An archive opened for one command: the password checked against the header's digest, the
// node table loaded into a tree. Every failure throws CommandFailure: a missing file or a
// file-system error with ExitFailure, a wrong password or a damaged archive with
// ExitBadArchive, each with a message that names the archive and what is wrong.

#include "PasswordSource.h"

#include "core/archive/ArchiveChange.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/ArchiveRef.h"
#include "core/archive/ArchiveTree.h"

#include <QString>

namespace arkelo::cli {

struct OpenedArchive {
    QString fileName;
    std::shared_ptr<const ArchiveKeys> keys;
    ArchiveTree tree;
    // Index of the record where a level jump ended the load, -1 when every record loaded.
    int stoppedAtRecord = -1;
    // Index of the first record whose kind is none of 0 to 6, -1 when there is none.
    int badKindRecord = -1;
    // The first damage the load stepped over (NodeTableLoad::damage), these two included.
    ArchiveError damage;

    ArchiveRef ref() const { return {fileName, keys}; }
    // The archive root (the first top-level node); throws ExitBadArchive when the table is empty.
    ArchiveNode *root() const;
    // Throws ExitBadArchive when the load found damage: saving would drop the records after
    // a stop, or keep the damage in every later state, so commands that change the tree
    // refuse such an archive before they write anything.
    void requireUndamaged() const;
    // The status a reading command ends with: ExitBadArchive when the load found damage, since
    // what it showed or wrote is not the archive as made; `status` otherwise.
    int exitStatus(int status) const;
};

// Rolls back what a crashed change left beside the archive, or sets a journal that does not
// belong to it aside (saying either on stderr), reads the
// password (see PasswordSource.h), checks it against the archive's header and gives its keys.
std::shared_ptr<const ArchiveKeys> CheckPassword(const QString &fileName, const QCommandLineParser &parser);

// The same, then loads the node table.
OpenedArchive OpenArchive(const QString &fileName, const QCommandLineParser &parser);

// The two steps of OpenArchive, for a command that changes the archive: it begins its change
// (taking the writer lock) between them, so that a second writer waits for the first and
// then loads the table with the first one's change in it.
OpenedArchive UnlockArchive(const QString &fileName, const QCommandLineParser &parser);
void LoadTable(OpenedArchive &archive);

// How long a writer waits for another one; Ctrl-C stops the wait. Call it after the password
// prompt: from here on Ctrl-C is the engines' cancel flag (CatchInterrupt).
LockWait WriterWait();

// Throws for a failed engine call: ExitBadArchive for damage, ExitFailure otherwise.
void ThrowOnError(const ArchiveError &error, const QString &context);

} // namespace arkelo::cli
