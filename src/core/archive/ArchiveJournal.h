#pragma once

// The rollback journal of an archive change: a file beside the archive ("NAME-journal") that
// holds the archive's length before the change and the bytes the change overwrites, as they
// were. It is made durable before the archive is touched and removed when the change is
// durable; an archive with a journal that no writer holds is rolled back by whoever opens
// it next. The archive's format does not change.
//
// Layout, little-endian:
//
//   header   32 bytes: "Arkelo journal" padded to 16 | length before the change (Int64) |
//            form (UInt32) | CRC-32 of the 28 bytes before it
//   identity with form 1: a segment of one unpacked entry at offset -1 whose 20 bytes are
//            the archive's device (UInt64) | inode (UInt64) | state digest (UInt32)
//   segment  "JSEG" | entry count (UInt32) | entries | CRC-32 of the segment before it
//   entry    offset (Int64) | byte count (UInt32) with its second bit set | packed length
//            (UInt32) | record size (UInt32) | the bytes packed (JournalPacking.h)
//
// Journals of earlier builds have form 0 and no identity, and also hold two unpacked forms,
// still read: offset | byte count | the bytes; and, for a run of zeros, offset | the count
// with its top bit set, no bytes. The identity is an entry outside the archive so that
// those builds, which skip such entries, still roll a newer journal back.
//
// A journal whose header is incomplete never became durable, so its archive was never
// touched: it is ignored. Segments are read up to the first incomplete one, for the same
// reason: each is synced before the bytes it saves are overwritten.

#include "core/file/Stream.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace arkelo {

struct JournalEntry {
    enum class Form { Bytes, Zeros, Packed };

    int64_t offset = 0;
    int64_t length = 0;           // of the bytes it puts back
    Form form = Form::Bytes;
    std::vector<uint8_t> stored;  // the bytes, or their packed form; nothing for zeros
    uint32_t recordSize = 0;      // what a packed form's references count in

    // The bytes it puts back: those stored, or those unpacked into `scratch`; nothing when
    // a packed form does not unpack, which no entry ReadJournal returns does. Not for zeros.
    std::optional<std::span<const uint8_t>> bytes(std::vector<uint8_t> &scratch) const;
};

// The archive state a journal was written for (JournalFit.h): which file, and a digest of
// what a rollback gives back.
struct JournalIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t digest = 0;

    bool operator==(const JournalIdentity &) const = default;
};

struct JournalContents {
    int64_t lengthBefore = 0;
    uint32_t form = 0;                        // 0: an earlier build's, without identity
    std::optional<JournalIdentity> identity;  // none in form 1 means it was lost
    std::vector<JournalEntry> entries;        // in the order they were saved
};

// Beside the file the path names after links are followed, so that every name of an
// archive finds the same journal. The journal itself is only ever opened as a regular file:
// a link or a pipe in its place is an error, never followed or waited on.
std::string JournalPathOf(const std::string &archivePath);

// Creates (or replaces) the journal with its header and, when given, the identity of the
// archive it is for, and makes it and its name durable. Without one it is in the form of
// earlier builds. Throws EFileError.
void StartJournal(const std::string &journalPath, int64_t lengthBefore,
                  const std::optional<JournalIdentity> &identity = std::nullopt);

// A segment appended to a journal as the bytes it saves come in, for a caller that reads
// them anyway; the segment counts only once finished. The bytes are saved packed. Throws
// EFileError.
class JournalSegment {
public:
    explicit JournalSegment(const std::string &journalPath);
    JournalSegment(const JournalSegment &) = delete;
    JournalSegment &operator=(const JournalSegment &) = delete;

    // Saves `bytes`, the present contents of the archive at `offset`; when they are records
    // of `recordSize` bytes, what equals the record before takes little room.
    void save(int64_t offset, const uint8_t *bytes, size_t count, uint32_t recordSize = 0);
    // Completes the segment and makes it durable.
    void finish();

private:
    void putPackedEntry(int64_t offset, std::span<const uint8_t> bytes, uint32_t recordSize);
    void writeOut();

    FileStream m_journal;
    int64_t m_segmentStart;
    std::vector<uint8_t> m_out;
    uint32_t m_entriesCrc = 0xFFFFFFFF;
    int64_t m_entriesLength = 0;
    uint32_t m_entries = 0;
};

// The moment a change is committed (or its rollback finished): the journal's header is
// overwritten with zeros and made durable, which a file sync does far more cheaply than a
// removal and a directory sync; then the file is removed. Should the removal be lost, the
// headerless journal left behind is ignored and removed by the next opener. Throws
// EFileError.
void EndJournal(const std::string &journalPath);

// Renames a journal that must not be applied to "NAME-journal.stale" (or ".stale-2" and so
// on, whichever is free) and makes that durable. Returns the new name. Throws EFileError.
std::string SetJournalAside(const std::string &journalPath);

// The durable part of a journal; nothing when the file is missing or its header incomplete.
// Throws EFileError when it cannot be read.
std::optional<JournalContents> ReadJournal(const std::string &journalPath);

} // namespace arkelo
