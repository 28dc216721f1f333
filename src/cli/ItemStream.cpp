/*
 * Routes a media adapter's open, read, seek and close callbacks to an archive item reader, and
 * keeps the outcome of the last open for the caller.
 */
#include "ItemStream.h"

namespace arkelo::cli {

ItemStream::ItemStream(const ArchiveRef &archive, const TFileInfo &info)
    : m_archive(archive), m_info(info)
{
    // The callbacks capture this, so the object must stay at one address.
    m_adapter.OnOpen = [this] {
        m_openError = m_reader.open(m_archive, m_info);
        return m_openError.ok();
    };
    m_adapter.OnRead = [this](void *buffer, int32_t count) { return m_reader.read(buffer, count); };
    m_adapter.OnSeek = [this](int64_t offset, SeekOrigin origin) { return m_reader.seek(offset, origin); };
    m_adapter.OnClose = [this] { m_reader.close(); };
}

ArchiveError ItemStream::OpenError()
{
    // The open callback writes m_openError, so the copy is taken under the adapter's lock.
    const auto lock = m_adapter.Lock();
    return m_openError;
}

} // namespace arkelo::cli
