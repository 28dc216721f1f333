/*
 * Opens one archive item on the player's behalf and hands out its content as the player reads and
 * seeks. Cancel only sets a flag that Open, Read and Seek test, so it can come from another
 * thread. Read also counts bytes and publishes the content's CRC when the reader has one.
 */
#include "ItemInput.h"

#include <utility>

namespace arkelo {

ItemInput::ItemInput(const ArchiveRef &archive, const TFileInfo &info)
    : m_archive(archive), m_info(info)
{
}

ItemInput::~ItemInput() = default;

bool ItemInput::Open()
{
    // Emptied before the cancel check, so no return path leaves the archive reference in the
    // member.
    const ArchiveRef archive = std::exchange(m_archive, {});
    if (m_cancelled)
        return false;
    m_openError = m_reader.open(archive, m_info);
    // Asked again because Cancel may arrive while the reader opens.
    return m_openError.ok() && !m_cancelled;
}

int32_t ItemInput::Read(uint8_t *buffer, int32_t size)
{
    if (m_cancelled)
        return -1;
    const int32_t got = m_reader.read(buffer, size);
    if (got > 0) {
        m_bytesRead += got;
        if (m_contentCrc.load(std::memory_order_relaxed) < 0)
            if (const std::optional<uint32_t> crc = m_reader.contentCrc())
                m_contentCrc.store(*crc, std::memory_order_release);
    }
    return got;
}

bool ItemInput::Seek(int64_t position)
{
    return position >= 0 && !m_cancelled && m_reader.seek(position, SeekOrigin::Beginning) == position;
}

int64_t ItemInput::Size()
{
    return m_info.FileSize;
}

std::optional<uint32_t> ItemInput::ContentCrc() const
{
    // An int64_t holds every CRC and still leaves -1 free: 0xFFFFFFFF is stored as 4294967295.
    const int64_t crc = m_contentCrc.load(std::memory_order_acquire);
    if (crc < 0)
        return std::nullopt;
    return static_cast<uint32_t>(crc);
}

bool ItemInput::ContentCrcMismatch() const
{
    const std::optional<uint32_t> crc = ContentCrc();
    return crc && *crc != m_info.FileCRC32;
}

void ItemInput::Cancel()
{
    m_cancelled = true;
}

void ItemInput::Close()
{
    // The player keeps a stopped input until its next play: the keys must not stay with it.
    m_archive = {};
    m_reader.close();
}

} // namespace arkelo
