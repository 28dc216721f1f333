#include "ArchiveJournal.h"

#include "core/crypto/FileCalls.h"
#include "core/crypto/Stream.h"
#include "core/crypto/UnitCrc32.h"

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

void putCrc(std::vector<uint8_t> &out, size_t from)
{
    putU32(out, Crc32(out.data() + from, static_cast<int64_t>(out.size() - from)));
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
    putCrc(header, 0);
    FileStream journal(journalPath, FileStream::Mode::Create);
    journal.writeBuffer(header.data(), static_cast<int64_t>(header.size()));
    journal.flush();
    SyncDirectory(folderOf(journalPath));
}

void AppendJournalSegment(const std::string &journalPath, const std::vector<JournalEntry> &entries)
{
    std::vector<uint8_t> segment;
    size_t size = 12;
    for (const JournalEntry &entry : entries)
        size += 12 + entry.bytes.size();
    segment.reserve(size);
    putU32(segment, SegmentMagic);
    putU32(segment, static_cast<uint32_t>(entries.size()));
    for (const JournalEntry &entry : entries) {
        putI64(segment, entry.offset);
        putU32(segment, static_cast<uint32_t>(entry.bytes.size()));
        segment.insert(segment.end(), entry.bytes.begin(), entry.bytes.end());
    }
    putCrc(segment, 0);
    FileStream journal(journalPath, FileStream::Mode::ReadWrite);
    journal.setPosition(journal.size());
    journal.writeBuffer(segment.data(), static_cast<int64_t>(segment.size()));
    journal.flush();
}

void EndJournal(const std::string &journalPath)
{
    RemoveFile(journalPath);
    SyncDirectory(folderOf(journalPath));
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
