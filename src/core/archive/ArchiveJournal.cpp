#include "ArchiveJournal.h"

#include "core/crypto/FileCalls.h"
#include "core/crypto/Stream.h"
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
// Saved bytes are taken this many at a time, and written out once this many are waiting.
constexpr int64_t PieceSize = 1 << 20;
// A run of at least MinZeroRun zeros is saved as its length alone, flagged in the entry's
// byte count: most of a node table is the unused ends of its name fields and zero fields,
// so the journal of a table change is about a quarter of the records it saves. Shorter runs
// would save less than the entry headers they cost. A run never spans two pieces.
constexpr size_t MinZeroRun = 32;
constexpr uint32_t ZeroRunFlag = 0x80000000u;

// Little-endian, appended at once: the journal of a table change puts tens of thousands.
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

// Calls onRun(first, end) for each run of at least MinZeroRun zero bytes, in order. Any such
// run holds a whole zero block at a multiple of ZeroBlock, so the search steps a block at a
// time.
template <typename OnRun>
void ForEachZeroRun(const uint8_t *bytes, size_t count, OnRun &&onRun)
{
    constexpr size_t ZeroBlock = 16;
    static_assert(MinZeroRun >= 2 * ZeroBlock - 1);
    auto zeroBlock = [&](size_t at) {
        uint64_t words[ZeroBlock / 8];
        std::memcpy(words, bytes + at, ZeroBlock);
        uint64_t any = 0;
        for (const uint64_t word : words)
            any |= word;
        return any == 0;
    };
    size_t searched = 0;
    for (size_t at = 0; at + ZeroBlock <= count; at += ZeroBlock) {
        if (at < searched || !zeroBlock(at))
            continue;
        size_t first = at;
        while (first > searched && bytes[first - 1] == 0)
            --first;
        size_t end = at + ZeroBlock;
        while (end + ZeroBlock <= count && zeroBlock(end))
            end += ZeroBlock;
        while (end < count && bytes[end] == 0)
            ++end;
        if (end - first >= MinZeroRun)
            onRun(first, end);
        searched = end;
    }
}

std::string folderOf(const std::string &path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

} // namespace

std::string JournalPathOf(const std::string &archivePath)
{
    return archivePath + "-journal";
}

void StartJournal(const std::string &journalPath, int64_t lengthBefore)
{
    std::vector<uint8_t> header(JournalMagic, JournalMagic + sizeof JournalMagic);
    putI64(header, lengthBefore);
    putU32(header, 0);
    putCrc(header);
    FileStream journal(journalPath, FileStream::Mode::Create);
    journal.writeBuffer(header.data(), static_cast<int64_t>(header.size()));
    journal.flush();
    SyncDirectory(folderOf(journalPath));
}

JournalSegment::JournalSegment(const std::string &journalPath)
    : m_journal(journalPath, FileStream::Mode::ReadWrite)
    , m_segmentStart(m_journal.size())
{
    // The entry count leads the segment but is known only at the end, so the entries are
    // written after room for it, a buffer at a time, and their CRC-32 is joined to that of
    // the segment's start afterwards. Until then the segment reads as absent.
    m_journal.setPosition(m_segmentStart + 8);
    m_out.reserve(static_cast<size_t>(2 * PieceSize));
}

void JournalSegment::save(int64_t offset, const uint8_t *bytes, size_t count)
{
    // A zero run never spans two pieces, so that a rollback restores at most a piece of
    // zeros per entry.
    for (size_t done = 0; done < count;) {
        const size_t length = std::min(count - done, static_cast<size_t>(PieceSize));
        const uint8_t *piece = bytes + done;
        const int64_t at = offset + static_cast<int64_t>(done);
        size_t dataStart = 0;
        ForEachZeroRun(piece, length, [&](size_t first, size_t end) {
            if (first > dataStart)
                putEntry(at + int64_t(dataStart), piece + dataStart, first - dataStart);
            putEntry(at + int64_t(first), nullptr, end - first);
            dataStart = end;
        });
        if (length > dataStart)
            putEntry(at + int64_t(dataStart), piece + dataStart, length - dataStart);
        if (static_cast<int64_t>(m_out.size()) >= PieceSize)
            writeOut();
        done += length;
    }
}

void JournalSegment::putEntry(int64_t offset, const uint8_t *bytes, size_t count)
{
    putI64(m_out, offset);
    putU32(m_out, static_cast<uint32_t>(bytes ? count : count | ZeroRunFlag));
    if (bytes)
        m_out.insert(m_out.end(), bytes, bytes + count);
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
        FileStream journal(journalPath, FileStream::Mode::ReadWrite);
        const uint8_t zeros[HeaderSize] = {};
        journal.writeBuffer(zeros, HeaderSize);
        journal.flushData();
    }
    RemoveFile(journalPath);
}

std::optional<JournalContents> ReadJournal(const std::string &journalPath)
{
    std::optional<FileStream> journal;
    try {
        journal.emplace(journalPath, FileStream::Mode::ReadOnly);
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
    const int64_t size = journal->size();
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
        for (uint32_t i = 0, count = getU32(start + 4); i < count; ++i) {
            uint8_t entryHeader[12];
            if (journal->readAt(at, entryHeader, 12) != 12) {
                complete = false;
                break;
            }
            const bool zeros = (getU32(entryHeader + 8) & ZeroRunFlag) != 0;
            const uint32_t length = getU32(entryHeader + 8) & ~ZeroRunFlag;
            const uint32_t stored = zeros ? 0 : length;
            if (length > (zeros ? uint32_t(PieceSize) : MaxEntrySize) || stored > size - at - 12) {
                complete = false;
                break;
            }
            JournalEntry entry{getI64(entryHeader), std::vector<uint8_t>(stored), zeros ? int64_t(length) : 0};
            journal->readAt(at + 12, entry.bytes.data(), stored);
            UpdateCrc32(entryHeader, 12, crc);
            UpdateCrc32(entry.bytes.data(), stored, crc);
            at += 12 + stored;
            entries.push_back(std::move(entry));
        }
        uint8_t stored[4];
        if (!complete || journal->readAt(at, stored, 4) != 4 || getU32(stored) != ~crc)
            break;
        for (JournalEntry &entry : entries)
            contents.entries.push_back(std::move(entry));
        position = at + 4;
    }
    return contents;
}

} // namespace arkelo
