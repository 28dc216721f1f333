#include "ArchiveJournal.h"

#include "core/crypto/FileCalls.h"
#include "core/crypto/Stream.h"
#include "core/crypto/UnitCrc32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace arkelo {

namespace {

constexpr char JournalMagic[16] = "Arkelo journal";
constexpr uint32_t SegmentMagic = 0x4745534A;  // "JSEG"
constexpr int64_t HeaderSize = 32;
// No entry the engines write is larger than the node table area; a bigger count is damage.
constexpr uint32_t MaxEntrySize = 64u << 20;
// Bytes are copied from the archive into the journal this many at a time.
constexpr int64_t PieceSize = 1 << 20;

void putU32(std::vector<uint8_t> &out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putI64(std::vector<uint8_t> &out, int64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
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

void AppendJournalSegment(const std::string &journalPath, const FileStream &archive, const std::vector<ByteRange> &ranges)
{
    FileStream journal(journalPath, FileStream::Mode::ReadWrite);
    journal.setPosition(journal.size());
    uint32_t crc = 0xFFFFFFFF;
    std::vector<uint8_t> buffer;
    auto put = [&](const uint8_t *bytes, size_t count) {
        UpdateCrc32(bytes, static_cast<int64_t>(count), crc);
        journal.writeBuffer(bytes, static_cast<int64_t>(count));
    };
    const int64_t archiveSize = archive.size();
    std::vector<ByteRange> present;
    for (const ByteRange &range : ranges) {
        const int64_t length = std::clamp<int64_t>(archiveSize - range.offset, 0, range.length);
        if (length > 0)
            present.push_back({range.offset, length});
    }
    putU32(buffer, SegmentMagic);
    putU32(buffer, static_cast<uint32_t>(present.size()));
    put(buffer.data(), buffer.size());
    for (const ByteRange &range : present) {
        buffer.clear();
        putI64(buffer, range.offset);
        putU32(buffer, static_cast<uint32_t>(range.length));
        put(buffer.data(), buffer.size());
        buffer.resize(static_cast<size_t>(std::min<int64_t>(range.length, PieceSize)));
        for (int64_t done = 0; done < range.length;) {
            const int64_t count = std::min<int64_t>(range.length - done, PieceSize);
            if (archive.readAt(range.offset + done, buffer.data(), count) != count)
                throw EReadError();
            put(buffer.data(), static_cast<size_t>(count));
            done += count;
        }
    }
    buffer.clear();
    putU32(buffer, ~crc);
    journal.writeBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
    journal.flush();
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
            const uint32_t length = getU32(entryHeader + 8);
            if (length > MaxEntrySize || length > size - at - 12) {
                complete = false;
                break;
            }
            JournalEntry entry{getI64(entryHeader), std::vector<uint8_t>(length)};
            journal->readAt(at + 12, entry.bytes.data(), length);
            UpdateCrc32(entryHeader, 12, crc);
            UpdateCrc32(entry.bytes.data(), length, crc);
            at += 12 + length;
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
