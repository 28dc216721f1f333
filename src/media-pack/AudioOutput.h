#pragma once

// The sound card end of the player: an SDL audio device fed from a small buffer of
// interleaved signed 16-bit samples. While it drives the clock, the clock follows what the
// device is playing. Without a device (none, or none that opens) pushed samples are paced by
// the clock and dropped, so playback still runs at its speed.

#include "PlayClock.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace arkelo::mediapack {

class AudioOutput {
public:
    explicit AudioOutput(PlayClock &clock) : m_clock(clock) {}
    ~AudioOutput() { Close(); }
    AudioOutput(const AudioOutput &) = delete;
    AudioOutput &operator=(const AudioOutput &) = delete;

    // Opens the default device as near to `rate` and `channels` as it allows, paused. False
    // without a device; Rate and Channels then keep the wish.
    bool Open(int rate, int channels);
    void Close();
    int Rate() const { return m_rate; }
    int Channels() const { return m_channels; }

    // Queues samples whose end lies at media time `endPts`, waiting while enough is queued.
    // Samples of an old serial (queued before a Clear) are dropped.
    void Push(const int16_t *samples, size_t bytes, int64_t endPts, uint64_t serial, const std::atomic<bool> &stop);
    // Drops what is queued and refuses samples of serials before `serial`.
    void Clear(uint64_t serial);
    // Waits until the device has played everything queued; false when stopped or cleared first.
    bool WaitDrained(uint64_t serial, const std::atomic<bool> &stop);
    void SetPaused(bool paused);
    void SetDrivesClock(bool drives) { m_drivesClock = drives; }

private:
    static void Callback(void *self, Uint8 *stream, int length);
    void Fill(Uint8 *stream, size_t length);
    int64_t MicrosecondsOf(size_t bytes) const;

    PlayClock &m_clock;
    std::mutex m_deviceMutex;  // the program pauses while the reader thread opens and closes
    SDL_AudioDeviceID m_device = 0;
    bool m_paused = false;
    int m_rate = 48000;
    int m_channels = 2;
    std::atomic<bool> m_drivesClock{true};

    std::mutex m_mutex;
    std::condition_variable m_played;
    std::vector<uint8_t> m_buffer;
    size_t m_readOffset = 0;
    int64_t m_endPts = 0;  // media time of the buffer's last byte
    std::atomic<uint64_t> m_serial{0};
};

} // namespace arkelo::mediapack
