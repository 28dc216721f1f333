#pragma once

// Writing the in-memory tree into the archive's node table and rebuilding the tree from it.
// These are the only writer and reader of the node table. Each opens the archive by name
// and closes it again before returning.

#include "ArchiveChange.h"
#include "ArchiveError.h"
#include "ArchiveRef.h"
#include "ArchiveTree.h"

#include <QString>

#include <span>

namespace arkelo {

// Writes the tree's nodes in pre-order, at most MaxArchiveNodes of them, into the slots of
// the node table, each record's Level set to its node's depth first (in memory too), then
// NodeCount in the header, as one all-or-nothing change (ArchiveChange.h): only the records
// that differ from the file's are written, after the journal holds their old bytes. Nodes
// past the 20000th are not written. The file is not truncated. Slots the old NodeCount
// counted and the new one does not are zeroed, so that nothing of a removed node stays
// readable there; slots past both keep what they held.
//
// Refuses, writing nothing: an archive whose header is short or names a NodeTablePosition
// other than 272; a tree with a record whose name was never encoded (TextLen not 8 plus a
// multiple of 16, up to 550); a table on disk that is no longer the one the tree was loaded
// from or last saved to (ChangedOnDisk); an archive another program is changing (Busy).
// On success the tree's fingerprint is the new table's.
ArchiveError SaveNodeTable(ArchiveTree &tree, const QString &archiveFileName, const LockWait &wait = {});

// The same inside a change that is already in progress (begun before the tree was loaded,
// so that no other writer can come in between), which it commits; after an error the change
// is rolled back.
ArchiveError SaveNodeTable(ArchiveTree &tree, ArchiveChange &change);

// The same, writing the table without the nodes of `leftOut` and everything below them
// (DeleteNodes.h), which stay in the tree: the caller takes them out once this succeeds. The
// fingerprint it leaves is that of the tree without them.
ArchiveError SaveNodeTableWithout(ArchiveTree &tree, std::span<ArchiveNode *const> leftOut, ArchiveChange &change);


// The CRC-32 of the 272-byte header followed by the first NodeCount records (as far as the
// file holds them, and at most MaxArchiveNodes): what a change compares with the tree's.
uint32_t ReadTableFingerprint(const FileStream &archive);

struct NodeTableLoad {
    ArchiveError error;
    // Index of the record whose Level jumped by more than one: the rebuild stopped there
    // with success, keeping the nodes before it. -1 when the whole table was read.
    int stoppedAtRecord = -1;
    // On success, TotalEncryptSize of the root (the first top-level node) as placed.
    int64_t rootEncryptSize = 0;
    // A crashed change was found beside the archive and rolled back before the load.
    bool rolledBack = false;
    // What RecoverArchive said of a journal it set aside, when it did (see ArchiveChange.h).
    QString journalSetAside;
    // On success, the first damage the load stepped over (TableDamage.h, then no root, then a
    // level jump): the tree holds what could be placed, which a reader may show, saying so;
    // nothing may be written to such an archive.
    ArchiveError damage;

    bool ok() const { return error.ok(); }
};

// First rolls back what a crashed change left (RecoverArchive), then, holding the table's
// shared lock so that no change writes it meanwhile, replaces the tree's contents with the
// node table's records, names decoded with the
// keys (those of a wrong password give meaningless names, never an error). NodeCount's low 32 bits
// are the signed record count; zero or less gives an empty tree.
//
// Outcomes:
// - the file cannot be opened, is shorter than the header, names a NodeTablePosition other
//   than 272 or a NodeCount above 20000: an error, the tree untouched;
// - a Level more than one above the previous record's: the rebuild stops there, the tree
//   keeps the nodes before it, and the result is success (stoppedAtRecord says where);
// - a record that cannot be placed (a Level with no ancestor at or below it, such as a
//   negative one), a name that cannot be decoded (TextLen above 550, not 8 plus a multiple
//   of 16, a recorded length beyond its ciphertext) or a table cut short by the end of the
//   file: an error naming the record ("node 17: TextLen 612 exceeds 550"), and the tree
//   keeps the nodes placed before it.
// Records are numbered from 0, the root's slot. Placed nodes get LargeIndex and SmallIndex
// -1; their other fields are kept as read, and checked as they are placed for `damage`.
NodeTableLoad LoadNodeTable(ArchiveTree &tree, const ArchiveRef &archive);

} // namespace arkelo
