#include "JournalFit.h"

#include "ArchiveFormat.h"
#include "core/crypto/UnitCrc32.h"

#include <algorithm>
#include <cstring>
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

    // `count` bytes from `offset`, which with `count` lies below lengthBefore.
    std::vector<uint8_t> read(int64_t offset, int64_t count) const
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(count), 0);
        m_archive.readAt(offset, bytes.data(), count);
        std::vector<uint8_t> scratch;
        for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
            const int64_t from = std::max(offset, entry->offset);
            const int64_t to = std::min({offset + count, entry->offset + entry->length, m_lengthBefore});
            if (entry->offset < 0 || from >= to)
                continue;
            uint8_t *target = bytes.data() + (from - offset);
            if (entry->form == JournalEntry::Form::Zeros) {
                std::memset(target, 0, static_cast<size_t>(to - from));
                continue;
            }
            const std::span<const uint8_t> saved = entry->bytes(scratch).value();
            std::memcpy(target, saved.data() + (from - entry->offset), static_cast<size_t>(to - from));
        }
        return bytes;
    }

    int64_t lengthBefore() const { return m_lengthBefore; }

private:
    const FileStream &m_archive;
    const int64_t m_lengthBefore;
    const std::vector<JournalEntry> &m_entries;
};

uint32_t stateDigest(const RolledBackView &view)
{
    const int64_t length = std::max<int64_t>(view.lengthBefore(), 0);
    uint32_t crc = 0xFFFFFFFF;
    const std::vector<uint8_t> header = view.read(0, std::min(length, ArchiveHeaderSize));
    UpdateCrc32(header.data(), static_cast<int64_t>(header.size()), crc);
    if (header.size() == ArchiveHeaderSize) {
        const TArchiveHeader parsed = ParseHeader(std::span<const uint8_t, ArchiveHeaderSize>(header.data(), ArchiveHeaderSize));
        const int64_t records = std::clamp(RecordCountOf(parsed), 0, MaxArchiveNodes);
        const std::vector<uint8_t> table =
            view.read(NodeTablePosition, std::min(records * FileInfoSize, length - NodeTablePosition));
        UpdateCrc32(table.data(), static_cast<int64_t>(table.size()), crc);
    }
    const int64_t tailStart = std::max<int64_t>(0, length - TailSize);
    const std::vector<uint8_t> tail = view.read(tailStart, length - tailStart);
    UpdateCrc32(tail.data(), static_cast<int64_t>(tail.size()), crc);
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
