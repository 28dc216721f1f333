/*
 * Hands packets and markers from one thread to another in order, under one mutex. Each entry is
 * stamped with the current serial, which Flush raises, and an abort makes Pop fail even while
 * entries wait.
 */
#include "PacketQueue.h"

namespace arkelo::mediapack {

namespace {

// Enough to ride out an interleaving gap of a second or two without holding a whole film.
constexpr size_t EnoughPackets = 48;
constexpr int64_t EnoughBytes = 8 * 1024 * 1024;

} // namespace

void PacketQueue::Push(PacketPtr packet)
{
    std::lock_guard lock(m_mutex);
    m_bytes += packet->size;
    m_entries.push_back(Entry{Kind::Packet, std::move(packet), 0, m_serial});
    m_changed.notify_all();
}

void PacketQueue::PushEnd()
{
    std::lock_guard lock(m_mutex);
    m_entries.push_back(Entry{Kind::End, nullptr, 0, m_serial});
    m_changed.notify_all();
}

void PacketQueue::Flush(int64_t seekTarget)
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_bytes = 0;
    // Raised before the marker is queued, so the Flush carries the new serial: after 3, the marker
    // and the packets behind it get 4.
    ++m_serial;
    m_entries.push_back(Entry{Kind::Flush, nullptr, seekTarget, m_serial});
    m_changed.notify_all();
}

bool PacketQueue::Pop(Entry &entry)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_aborted || !m_entries.empty(); });
    if (m_aborted)
        return false;
    entry = std::move(m_entries.front());
    m_entries.pop_front();
    if (entry.packet)
        m_bytes -= entry.packet->size;
    return true;
}

void PacketQueue::Abort()
{
    std::lock_guard lock(m_mutex);
    m_aborted = true;
    m_changed.notify_all();
}

// The serial runs on. No thread may still be waiting in Pop: waking after m_aborted is cleared, it
// would find an empty queue and sleep again.
void PacketQueue::Reset()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_bytes = 0;
    m_aborted = false;
}

bool PacketQueue::HasEnough() const
{
    std::lock_guard lock(m_mutex);
    // Either limit will do: 48 small entries, markers included, or two packets of 4 MiB.
    return m_entries.size() >= EnoughPackets || m_bytes >= EnoughBytes;
}

uint64_t PacketQueue::Serial() const
{
    std::lock_guard lock(m_mutex);
    return m_serial;
}

} // namespace arkelo::mediapack
