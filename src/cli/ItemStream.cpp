#include "ItemStream.h"

namespace arkelo::cli {

ItemStream::ItemStream(const QString &archiveFileName, const QString &password, const TFileInfo &info)
    : m_archiveFileName(archiveFileName), m_password(password), m_info(info)
{
    m_adapter.OnOpen = [this] {
        m_openError = m_reader.open(m_archiveFileName, m_password, m_info);
        return m_openError.ok();
    };
    m_adapter.OnRead = [this](void *buffer, int32_t count) { return m_reader.read(buffer, count); };
    m_adapter.OnSeek = [this](int64_t offset, SeekOrigin origin) { return m_reader.seek(offset, origin); };
    m_adapter.OnClose = [this] { m_reader.close(); };
}

ArchiveError ItemStream::OpenError()
{
    const auto lock = m_adapter.Lock();
    return m_openError;
}

} // namespace arkelo::cli
