#include "ItemContentReader.h"

#include "EngineErrors.h"
#include "ItemContent.h"
#include "core/crypto/UnitCrc32.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <zlib.h>

namespace arkelo {

namespace {
// Ciphertext is read and decrypted this much at a time: large enough for the player's
// reads in one piece, small enough to stay in cache.
constexpr int64_t ScratchSize = 64 * 1024;
// Runs ahead of the sum kept at most: a container reads its index and a few headers out of
// order; a reader jumping about more than this is summed again by whoever needs the CRC.
constexpr size_t MaxPieces = 64;
} // namespace

ItemContentReader::~ItemContentReader() = default;

ArchiveError ItemContentReader::open(const ArchiveRef &archive, const TFileInfo &info)
{
    try {
        return open(std::make_unique<FileStream>(LocalPath(archive.fileName), FileStream::Mode::ReadOnly), archive.keys,
                    info);
    } catch (...) {
        close();
        return ErrorFromCurrentException();
    }
}

ArchiveError ItemContentReader::open(std::unique_ptr<Stream> archive, std::shared_ptr<const ArchiveKeys> keys,
                                     const TFileInfo &info)
{
    close();
    // Everything but the end of the file: a region cut short is read up to where it ends.
    if (ArchiveError error = CheckContentRegion(info, std::numeric_limits<int64_t>::max()))
        return error;
    m_archive = std::move(archive);
    m_keys = std::move(keys);
    m_filePosition = info.FilePostion;
    m_fileSize = info.FileSize;
    m_position = 0;
    m_crc = 0xFFFFFFFFu;
    m_summed = 0;
    m_pieces.clear();
    m_scratch.resize(static_cast<size_t>(ScratchSize));
    return {};
}

void ItemContentReader::close()
{
    m_archive.reset();
    m_keys.reset();
}

int32_t ItemContentReader::read(void *buffer, int32_t count)
{
    if (!m_archive)
        return -1;
    const int64_t left = m_fileSize - m_position;
    if (left <= 0 || count <= 0)
        return 0;
    const int64_t wanted = std::min<int64_t>(count, left);
    auto *out = static_cast<uint8_t *>(buffer);

    int64_t delivered = 0;
    try {
        while (delivered < wanted) {
            const int64_t p = m_position + delivered;
            const int64_t v = p % 16;
            const int64_t blockStart = p - v;
            const int64_t span = std::min(ScratchSize, ContentRegionSize(v + wanted - delivered));
            m_archive->setPosition(m_filePosition + blockStart);
            const int64_t got = m_archive->read(m_scratch.data(), span);
            const int64_t whole = got / 16 * 16;
            if (whole <= v)
                break;  // the file ends here
            DecryptBlocksEcb(m_keys->contentDecrypt(), m_scratch.data(), m_scratch.data(), static_cast<size_t>(whole / 16));
            const int64_t n = std::min(whole - v, wanted - delivered);
            std::memcpy(out + delivered, m_scratch.data() + v, static_cast<size_t>(n));
            delivered += n;
            if (got < span)
                break;
        }
    } catch (const std::exception &) {
        if (delivered == 0)
            return -1;
    }
    sum(out, m_position, delivered);
    m_position += delivered;
    return static_cast<int32_t>(delivered);
}

void ItemContentReader::sum(const uint8_t *bytes, int64_t position, int64_t count)
{
    const int64_t end = position + count;
    if (position <= m_summed && m_summed < end) {
        const int64_t skip = m_summed - position;
        UpdateCrc32(bytes + skip, count - skip, m_crc);
        m_summed = end;
    } else if (position > m_summed) {
        // Ahead of the sum: it goes on a piece that ends here, or starts one.
        const auto before = m_pieces.lower_bound(position);
        if (before != m_pieces.begin() && std::prev(before)->second.end == position) {
            Piece &piece = std::prev(before)->second;
            UpdateCrc32(bytes, count, piece.crc);
            piece.end = end;
        } else if (!m_pieces.contains(position) && m_pieces.size() < MaxPieces) {
            uint32_t crc = 0xFFFFFFFFu;
            UpdateCrc32(bytes, count, crc);
            m_pieces.emplace(position, Piece{end, crc});
        }
    }
    // Pieces the sum has reached join it; those it passed the middle of are of no more use.
    while (!m_pieces.empty() && m_pieces.begin()->first <= m_summed) {
        const auto first = m_pieces.begin();
        if (first->first == m_summed && first->second.end > m_summed) {
            const uLong joined = crc32_combine64(~m_crc, ~first->second.crc, first->second.end - m_summed);
            m_crc = ~static_cast<uint32_t>(joined);
            m_summed = first->second.end;
        }
        m_pieces.erase(first);
    }
}

std::optional<uint32_t> ItemContentReader::contentCrc() const
{
    if (m_summed < m_fileSize)
        return std::nullopt;
    return ~m_crc;
}

int64_t ItemContentReader::seek(int64_t offset, SeekOrigin origin)
{
    if (!m_archive)
        return -1;
    int64_t base = 0;
    switch (origin) {
    case SeekOrigin::Beginning: base = 0; break;
    case SeekOrigin::Current: base = m_position; break;
    case SeekOrigin::End: base = m_fileSize; break;
    }
    int64_t target = 0;
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return -1;
    m_position = target;
    return m_position;
}

} // namespace arkelo
