#pragma once

// A source of bytes for the player that the program feeds through callbacks: while the
// adapter lives, the URL "memory:<Id>" opens it in TFFPlayer::TryOpen. The viewer points the
// callbacks at an ItemContentReader, so an item plays straight out of the archive.
//
// The callbacks run on the player's reader thread, not the main thread. The adapter calls
// them one at a time under its own mutex, so whatever they reach (the reader) has one owner
// at any moment; code on other threads that touches it takes Lock() first. Answers:
// - OnOpen: true when the source is ready; called before the first read.
// - OnRead(buffer, count): bytes delivered, 0 at the end, -1 without a source (also the end).
// - OnSeek(offset, origin): the new position, which may lie past the end; -1 without a source.
//   The size query arrives as the seeks (0, Current), (0, End), (saved position, Beginning).
// - OnWrite: the player never writes; without a handler the answer is -1.
// - OnClose: after the last read, also when the open failed.
// The adapter must outlive every playback of its URL: stop the player before destroying it.

#include "core/file/Stream.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace arkelo {

class TMemoryAccessAdapter {
public:
    TMemoryAccessAdapter();
    ~TMemoryAccessAdapter();
    TMemoryAccessAdapter(const TMemoryAccessAdapter &) = delete;
    TMemoryAccessAdapter &operator=(const TMemoryAccessAdapter &) = delete;

    int Id() const { return m_id; }
    QString Url() const;
    // The adapter behind a "memory:%d" URL, null when there is none or the URL is another kind.
    static TMemoryAccessAdapter *Find(const QString &url);

    std::function<bool()> OnOpen;
    std::function<int32_t(void *buffer, int32_t count)> OnRead;
    std::function<int64_t(int64_t offset, SeekOrigin origin)> OnSeek;
    std::function<int32_t(const void *buffer, int32_t count)> OnWrite;
    std::function<void()> OnClose;

    // The serialised calls of the callbacks, for the player.
    bool Open();
    int32_t Read(void *buffer, int32_t count);
    int64_t Seek(int64_t offset, SeekOrigin origin);
    int32_t Write(const void *buffer, int32_t count);
    void Close();

    std::unique_lock<std::mutex> Lock() { return std::unique_lock(m_mutex); }
    // Plaintext bytes delivered by OnRead since the adapter was made.
    int64_t BytesRead() const { return m_bytesRead; }

private:
    const int m_id;
    std::mutex m_mutex;
    std::atomic<int64_t> m_bytesRead{0};
};

} // namespace arkelo
