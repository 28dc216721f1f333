/*
 * Gives each adapter a number and a URL, and finds the adapter again from that URL. The
 * constructor registers and the destructor removes the entry, both under the registry's mutex. The
 * calls that run callbacks use the adapter's own mutex instead, so a slow read does not block
 * lookups.
 */
#include "MemoryAccessAdapter.h"

#include <map>

namespace arkelo {

namespace {

const QString UrlScheme = QStringLiteral("memory:");

std::mutex registryMutex;
int lastId = 0;

// Built on first use; callers hold registryMutex while they use the map.
std::map<int, TMemoryAccessAdapter *> &Registry()
{
    static std::map<int, TMemoryAccessAdapter *> adapters;
    return adapters;
}

int Register(TMemoryAccessAdapter *adapter)
{
    std::lock_guard lock(registryMutex);
    // Counts from 1 and does not go back when an adapter goes, so an old URL does not reach a
    // newer adapter.
    const int id = ++lastId;
    Registry()[id] = adapter;
    return id;
}

} // namespace

TMemoryAccessAdapter::TMemoryAccessAdapter() : m_id(Register(this)) {}

TMemoryAccessAdapter::~TMemoryAccessAdapter()
{
    std::lock_guard lock(registryMutex);
    Registry().erase(m_id);
}

QString TMemoryAccessAdapter::Url() const
{
    return UrlScheme + QString::number(m_id);
}

TMemoryAccessAdapter *TMemoryAccessAdapter::Find(const QString &url)
{
    if (!url.startsWith(UrlScheme))
        return nullptr;
    bool isNumber = false;
    // "memory:7" gives 7; "memory:" or "memory:x" is no number and finds nothing.
    const int id = url.mid(UrlScheme.size()).toInt(&isNumber);
    if (!isNumber)
        return nullptr;
    // The lock covers the lookup alone: the caller must keep the adapter alive while using the
    // pointer.
    std::lock_guard lock(registryMutex);
    const auto found = Registry().find(id);
    return found != Registry().end() ? found->second : nullptr;
}

bool TMemoryAccessAdapter::Open()
{
    std::lock_guard lock(m_mutex);
    return OnOpen && OnOpen();
}

int32_t TMemoryAccessAdapter::Read(void *buffer, int32_t count)
{
    std::lock_guard lock(m_mutex);
    const int32_t got = OnRead ? OnRead(buffer, count) : -1;
    if (got > 0)
        m_bytesRead += got;
    return got;
}

int64_t TMemoryAccessAdapter::Seek(int64_t offset, SeekOrigin origin)
{
    std::lock_guard lock(m_mutex);
    return OnSeek ? OnSeek(offset, origin) : -1;
}

int32_t TMemoryAccessAdapter::Write(const void *buffer, int32_t count)
{
    std::lock_guard lock(m_mutex);
    return OnWrite ? OnWrite(buffer, count) : -1;
}

void TMemoryAccessAdapter::Close()
{
    std::lock_guard lock(m_mutex);
    if (OnClose)
        OnClose();
}

} // namespace arkelo
