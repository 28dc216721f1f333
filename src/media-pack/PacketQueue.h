#pragma once

// Packets from the demuxer to one decoding thread, with the markers that tell it to start
// over after a seek (Flush) or to drain (End). Each Flush opens a new serial, so a consumer
// can tell that what it holds belongs to a position the player has left.

#include "FFmpeg.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace arkelo::mediapack {

class PacketQueue {
public:
    enum class Kind { Packet, Flush, End };
    struct Entry {
        Kind kind = Kind::Packet;
        PacketPtr packet;      // Packet only
        int64_t seekTarget = 0;  // Flush only: microseconds, frames before it are dropped
        uint64_t serial = 0;     // the queue's serial when the entry went in
    };

    void Push(PacketPtr packet);
    void PushEnd();
    // Drops every waiting entry and queues a Flush for `seekTarget`.
    void Flush(int64_t seekTarget);
    // Waits for an entry; false once aborted.
    bool Pop(Entry &entry);
    // Wakes every waiter for good.
    void Abort();
    // Resets an aborted queue for the next file.
    void Reset();

    // True when the consumer has plenty to go on; the demuxer then waits.
    bool HasEnough() const;
    uint64_t Serial() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Entry> m_entries;
    int64_t m_bytes = 0;
    uint64_t m_serial = 0;
    bool m_aborted = false;
};

} // namespace arkelo::mediapack
