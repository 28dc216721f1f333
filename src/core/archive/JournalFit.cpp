#include "JournalFit.h"

#include "ArchiveFormat.h"
#include "core/crypto/UnitCrc32.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace arkelo {

namespace {

constexpr int64_t TailSize = 64 * 1024;

// Reads the archive as the journal's entries would leave it, below `lengthBefore`: the
// earliest entry for a byte wins, as in a rollback. Bytes past the file's end read as zeros.
class RolledBackView {
public:
    RolledBackView(const FileStream &archive, int64_t lengthBefore, const std::vector<JournalEntry> &entries)
        : m_archive(archive), m_lengthBefore(lengthBefore), m_entries(entries)
    {
    }

    // `count` bytes from `offset` into `bytes`; the range lies below lengthBefore.
    void read(int64_t offset, int64_t count, uint8_t *bytes) const
    {
        const int64_t got = std::max<int64_t>(m_archive.readAt(offset, bytes, count), 0);
        std::memset(bytes + got, 0, static_cast<size_t>(count - got));
        for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
            const int64_t from = std::max(offset, entry->offset);
            const int64_t to = std::min({offset + count, entry->offset + entry->length, m_lengthBefore});
            if (entry->offset < 0 || from >= to)
                continue;
            uint8_t *target = bytes + (from - offset);
            if (entry->form == JournalEntry::Form::Zeros) {
                std::memset(target, 0, static_cast<size_t>(to - from));
                continue;
            }
            const std::span<const uint8_t> saved = entry->bytes(m_scratch).value();
            std::memcpy(target, saved.data() + (from - entry->offset), static_cast<size_t>(to - from));
        }
    }

    // Adds `count` bytes from `offset` to `crc`, a piece at a time: a full table is 13.6 MB,
    // and a change waits for this digest before it writes.
    void digest(int64_t offset, int64_t count, uint32_t &crc) const
    {
        constexpr int64_t Piece = 1 << 20;
        const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(std::min(count, Piece)));
        for (int64_t done = 0; done < count;) {
            const int64_t n = std::min(Piece, count - done);
            read(offset + done, n, buffer.get());
            UpdateCrc32(buffer.get(), n, crc);
            done += n;
        }
    }

    int64_t lengthBefore() const { return m_lengthBefore; }

private:
    const FileStream &m_archive;
    const int64_t m_lengthBefore;
    const std::vector<JournalEntry> &m_entries;
    mutable std::vector<uint8_t> m_scratch;
};

uint32_t stateDigest(const RolledBackView &view)
{
    const int64_t length = std::max<int64_t>(view.lengthBefore(), 0);
    uint32_t crc = 0xFFFFFFFF;
    const int64_t headerLength = std::min(length, ArchiveHeaderSize);
    std::array<uint8_t, ArchiveHeaderSize> header{};
    view.read(0, headerLength, header.data());
    UpdateCrc32(header.data(), headerLength, crc);
    if (headerLength == ArchiveHeaderSize) {
        const TArchiveHeader parsed = ParseHeader(std::span<const uint8_t, ArchiveHeaderSize>(header));
        const int64_t records = std::clamp(RecordCountOf(parsed), 0, MaxArchiveNodes);
        view.digest(NodeTablePosition, std::min(records * FileInfoSize, length - NodeTablePosition), crc);
    }
    const int64_t tailStart = std::max<int64_t>(0, length - TailSize);
    view.digest(tailStart, length - tailStart, crc);
    return ~crc;
}

} // namespace

JournalIdentity IdentifyArchive(const FileStream &archive, int64_t lengthBefore)
{
    const FileStream::Identity file = archive.identity();
    const std::vector<JournalEntry> none;
    return {file.device, file.inode, stateDigest(RolledBackView(archive, lengthBefore, none))};
}

QString JournalMismatch(const FileStream &archive, const JournalContents &journal)
{
    if (journal.form == 0)
        return {};
    if (!journal.identity)
        return QStringLiteral("the journal's record of the archive is incomplete");
    const FileStream::Identity file = archive.identity();
    if (file.device != journal.identity->device || file.inode != journal.identity->inode)
        return QStringLiteral("it was written for another file (device %1, inode %2; this one is device %3, inode %4)")
            .arg(journal.identity->device)
            .arg(journal.identity->inode)
            .arg(file.device)
            .arg(file.inode);
    // A change only appends: an archive shorter than before it is not the one it changed.
    if (archive.size() < journal.lengthBefore)
        return QStringLiteral("the archive is %1 bytes long, shorter than the %2 bytes it had before that change")
            .arg(archive.size())
            .arg(journal.lengthBefore);
    if (stateDigest(RolledBackView(archive, journal.lengthBefore, journal.entries)) != journal.identity->digest)
        return QStringLiteral("the archive has changed since that change was made");
    return {};
}

} // namespace arkelo
