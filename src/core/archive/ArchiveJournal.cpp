#include "ArchiveJournal.h"

#include "JournalPacking.h"
#include "PageMapping.h"

#include "core/file/FileCalls.h"
#include "core/file/Stream.h"
#include "core/crypto/UnitCrc32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <zlib.h>

namespace arkelo {

namespace {

constexpr char JournalMagic[16] = "Arkelo journal";
constexpr uint32_t SegmentMagic = 0x4745534A;  // "JSEG"
constexpr int64_t HeaderSize = 32;
// No entry the engines write is larger than the node table area; a bigger count is damage.
constexpr uint32_t MaxEntrySize = 64u << 20;
// Saved bytes are packed this many at a time, and written out once this many are waiting.
constexpr int64_t PieceSize = 1 << 20;
// In an entry's byte count: the entry is a run of zeros, or its bytes are packed.
constexpr uint32_t ZeroRunFlag = 0x80000000u;
constexpr uint32_t PackedFlag = 0x40000000u;
constexpr int64_t PackedHeaderSize = 20;
// The identity's entry: outside every archive, so that no rollback writes it.
constexpr int64_t IdentityOffset = -1;
constexpr uint32_t IdentitySize = 20;
constexpr uint32_t IdentityForm = 1;

// Little-endian, appended at once.
void putU32(std::vector<uint8_t> &out, uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

void putI64(std::vector<uint8_t> &out, int64_t value)
{
    putU32(out, static_cast<uint32_t>(static_cast<uint64_t>(value)));
    putU32(out, static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32));
}

uint32_t getU32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int64_t getI64(const uint8_t *p)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | p[i];
    return static_cast<int64_t>(value);
}

void putCrc(std::vector<uint8_t> &out)
{
    putU32(out, Crc32(out.data(), static_cast<int64_t>(out.size())));
}

// Reads the entry at `at`, adding what it stores to `crc` and moving `at` past it; false
// when the journal ends inside it or it is not what a writer saves. A packed entry is
// unpacked into `scratch` once, to be sure it does.
bool readEntry(const FileStream &journal, int64_t &at, uint32_t &crc, JournalEntry &entry, std::vector<uint8_t> &scratch)
{
    uint8_t header[PackedHeaderSize];
    if (journal.readAt(at, header, 12) != 12)
        return false;
    entry.offset = getI64(header);
    const uint32_t count = getU32(header + 8);
    int64_t headerSize = 12;
    uint32_t stored = 0;
    if ((count & ZeroRunFlag) != 0) {
        entry.form = JournalEntry::Form::Zeros;
        entry.length = count & ~ZeroRunFlag;
        if (entry.length > PieceSize)
            return false;
    } else if ((count & PackedFlag) != 0) {
        headerSize = PackedHeaderSize;
        if (journal.readAt(at + 12, header + 12, 8) != 8)
            return false;
        entry.form = JournalEntry::Form::Packed;
        entry.length = count & ~PackedFlag;
        stored = getU32(header + 12);
        entry.recordSize = getU32(header + 16);
        if (entry.length > PieceSize)
            return false;
    } else {
        entry.length = count;
        stored = count;
        if (count > MaxEntrySize)
            return false;
    }
    if (stored > journal.size() - at - headerSize)
        return false;
    entry.stored.resize(stored);
    if (journal.readAt(at + headerSize, entry.stored.data(), stored) != stored)
        return false;
    UpdateCrc32(header, headerSize, crc);
    UpdateCrc32(entry.stored.data(), stored, crc);
    at += headerSize + stored;
    return entry.bytes(scratch).has_value();
}

std::string folderOf(const std::string &path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

} // namespace

std::optional<std::span<const uint8_t>> JournalEntry::bytes(std::vector<uint8_t> &scratch) const
{
    if (form != Form::Packed)
        return std::span<const uint8_t>(stored);
    scratch.resize(static_cast<size_t>(length));
    if (!UnpackJournalBytes(stored, recordSize, scratch))
        return std::nullopt;
    return std::span<const uint8_t>(scratch);
}

std::string JournalPathOf(const std::string &archivePath)
{
    // One journal for the file, whatever link names it.
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(archivePath, error);
    return (error || resolved.empty() ? archivePath : resolved.string()) + "-journal";
}

void StartJournal(const std::string &journalPath, int64_t lengthBefore, const std::optional<JournalIdentity> &identity)
{
    std::vector<uint8_t> header(JournalMagic, JournalMagic + sizeof JournalMagic);
    putI64(header, lengthBefore);
    putU32(header, identity ? IdentityForm : 0);
    putCrc(header);
    if (identity) {
        std::vector<uint8_t> segment;
        putU32(segment, SegmentMagic);
        putU32(segment, 1);
        putI64(segment, IdentityOffset);
        putU32(segment, IdentitySize);
        putI64(segment, static_cast<int64_t>(identity->device));
        putI64(segment, static_cast<int64_t>(identity->inode));
        putU32(segment, identity->digest);
        putCrc(segment);
        header.insert(header.end(), segment.begin(), segment.end());
    }
    FileStream journal(journalPath, FileStream::Mode::Create, FileStream::Only::RegularFile);
    journal.writeBuffer(header.data(), static_cast<int64_t>(header.size()));
    journal.flush();
    SyncDirectory(folderOf(journalPath));
}

JournalSegment::JournalSegment(const std::string &journalPath)
    : m_journal(journalPath, FileStream::Mode::ReadWrite, FileStream::Only::RegularFile)
    , m_segmentStart(m_journal.size())
{
    // The entry count leads the segment but is known only at the end, so the entries are
    // written after room for it, a buffer at a time, and their CRC-32 is joined to that of
    // the segment's start afterwards. Until then the segment reads as absent.
    m_journal.setPosition(m_segmentStart + 8);
    m_out.reserve(static_cast<size_t>(2 * PieceSize));
}

void JournalSegment::save(int64_t offset, const uint8_t *bytes, size_t count, uint32_t recordSize)
{
    // The buffer's pages are new until first filled: as many as these bytes could fill are
    // mapped at once.
    MapPagesNow(m_out.data() + m_out.size(), std::min(count, m_out.capacity() - m_out.size()));
    // An entry unpacks to at most a piece, so that a rollback holds one piece unpacked.
    for (size_t done = 0; done < count;) {
        const size_t length = std::min(count - done, static_cast<size_t>(PieceSize));
        putPackedEntry(offset + static_cast<int64_t>(done), std::span(bytes + done, length), recordSize);
        if (static_cast<int64_t>(m_out.size()) >= PieceSize)
            writeOut();
        done += length;
    }
}

void JournalSegment::putPackedEntry(int64_t offset, std::span<const uint8_t> bytes, uint32_t recordSize)
{
    putI64(m_out, offset);
    putU32(m_out, static_cast<uint32_t>(bytes.size()) | PackedFlag);
    const size_t packedLengthAt = m_out.size();
    putU32(m_out, 0);
    putU32(m_out, recordSize);
    PackJournalBytes(bytes, recordSize, m_out);
    const auto packedLength = static_cast<uint32_t>(m_out.size() - packedLengthAt - 8);
    for (int i = 0; i < 4; ++i)
        m_out[packedLengthAt + static_cast<size_t>(i)] = static_cast<uint8_t>(packedLength >> (8 * i));
    ++m_entries;
}

void JournalSegment::writeOut()
{
    UpdateCrc32(m_out.data(), static_cast<int64_t>(m_out.size()), m_entriesCrc);
    const int64_t at = m_journal.position();
    m_journal.writeBuffer(m_out.data(), static_cast<int64_t>(m_out.size()));
    // The disk takes it while the caller goes on, so the sync at the end has little left.
    m_journal.startWriteback(at, static_cast<int64_t>(m_out.size()));
    m_entriesLength += static_cast<int64_t>(m_out.size());
    m_out.clear();
}

void JournalSegment::finish()
{
    writeOut();
    std::vector<uint8_t> start;
    putU32(start, SegmentMagic);
    putU32(start, m_entries);
    const uLong crc = crc32_combine(Crc32(start.data(), 8), ~m_entriesCrc, static_cast<z_off_t>(m_entriesLength));
    std::vector<uint8_t> end;
    putU32(end, static_cast<uint32_t>(crc));
    m_journal.writeBuffer(end.data(), 4);
    m_journal.setPosition(m_segmentStart);
    m_journal.writeBuffer(start.data(), 8);
    m_journal.flush();
}

void EndJournal(const std::string &journalPath)
{
    {
        FileStream journal(journalPath, FileStream::Mode::ReadWrite, FileStream::Only::RegularFile);
        const uint8_t zeros[HeaderSize] = {};
        journal.writeBuffer(zeros, HeaderSize);
        journal.flushData();
    }
    RemoveFile(journalPath);
}

std::string SetJournalAside(const std::string &journalPath)
{
    for (int attempt = 1;; ++attempt) {
        std::string aside = journalPath + ".stale";
        if (attempt > 1)
            aside += '-' + std::to_string(attempt);
        try {
            RenameFile(journalPath, aside, false);
        } catch (const EFileError &e) {
            if (e.errorNumber() == EEXIST && attempt < 1000)
                continue;
            throw;
        }
        SyncDirectory(folderOf(journalPath));
        return aside;
    }
}

std::optional<JournalContents> ReadJournal(const std::string &journalPath)
{
    std::optional<FileStream> journal;
    try {
        journal.emplace(journalPath, FileStream::Mode::ReadOnly, FileStream::Only::RegularFile);
    } catch (const EFileError &e) {
        if (e.errorNumber() == ENOENT)
            return std::nullopt;
        throw;
    }
    uint8_t header[HeaderSize];
    if (journal->readAt(0, header, HeaderSize) != HeaderSize || std::memcmp(header, JournalMagic, sizeof JournalMagic) != 0
        || getU32(header + 28) != Crc32(header, 28))
        return std::nullopt;

    JournalContents contents;
    contents.lengthBefore = getI64(header + 16);
    contents.form = getU32(header + 24);
    int64_t position = HeaderSize;
    for (;;) {
        uint8_t start[8];
        if (journal->readAt(position, start, 8) != 8 || getU32(start) != SegmentMagic)
            break;
        uint32_t crc = 0xFFFFFFFF;
        UpdateCrc32(start, 8, crc);
        int64_t at = position + 8;
        std::vector<JournalEntry> entries;
        bool complete = true;
        std::vector<uint8_t> scratch;
        for (uint32_t i = 0, count = getU32(start + 4); i < count && complete; ++i) {
            JournalEntry entry;
            complete = readEntry(*journal, at, crc, entry, scratch);
            entries.push_back(std::move(entry));
        }
        uint8_t stored[4];
        if (!complete || journal->readAt(at, stored, 4) != 4 || getU32(stored) != ~crc)
            break;
        if (position == HeaderSize && contents.form == IdentityForm && entries.size() == 1
            && entries.front().offset == IdentityOffset && entries.front().form == JournalEntry::Form::Bytes
            && entries.front().stored.size() == IdentitySize) {
            const uint8_t *bytes = entries.front().stored.data();
            contents.identity = JournalIdentity{static_cast<uint64_t>(getI64(bytes)), static_cast<uint64_t>(getI64(bytes + 8)),
                                                getU32(bytes + 16)};
            entries.clear();
        }
        for (JournalEntry &entry : entries)
            contents.entries.push_back(std::move(entry));
        position = at + 4;
    }
    return contents;
}

} // namespace arkelo
