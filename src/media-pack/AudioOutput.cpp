/*
 * Passes samples from the thread that calls Push to SDL's callback thread, which plays them in
 * Fill and sets the clock from them. Push waits while about 200 ms are queued, so the device paces
 * its caller. m_mutex guards the queue the two threads share, and m_deviceMutex the opening,
 * closing and pausing of the device. Clear sets a new serial, which makes a Push or WaitDrained
 * still holding the old one give up.
 */
#include "AudioOutput.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace arkelo::mediapack {

namespace {

constexpr int64_t BufferedMicroseconds = 200'000;
constexpr auto WaitSlice = std::chrono::milliseconds(10);

bool AudioSubsystemReady()
{
    // SDL's audio stays up for the rest of the process: players come and go, the driver not.
    static const bool ready = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return ready;
}

} // namespace

bool AudioOutput::Open(int rate, int channels)
{
    // Comes before the lock because Close takes the same mutex, which isn't recursive.
    Close();
    std::lock_guard deviceLock(m_deviceMutex);
    m_rate = rate;
    m_channels = std::clamp(channels, 1, 2);
    if (!AudioSubsystemReady())
        return false;
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(m_channels);
    wanted.samples = 1024;
    wanted.callback = &AudioOutput::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (m_device == 0)
        return false;
    // The flags let SDL answer with another rate or channel count, but not another sample format.
    // A six-channel device, say, is closed again, and the rate and channels asked for stay in
    // force.
    if (obtained.channels < 1 || obtained.channels > 2 || obtained.freq <= 0) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
        return false;
    }
    m_rate = obtained.freq;
    m_channels = obtained.channels;
    SDL_PauseAudioDevice(m_device, m_paused ? 1 : 0);
    return true;
}

void AudioOutput::Close()
{
    std::lock_guard deviceLock(m_deviceMutex);
    if (m_device != 0)
        SDL_CloseAudioDevice(m_device);
    m_device = 0;
    // Taken after the device is closed: closing waits for a running callback, and Fill needs this
    // mutex, so holding it earlier could deadlock.
    std::lock_guard lock(m_mutex);
    m_buffer.clear();
    m_readOffset = 0;
}

int64_t AudioOutput::MicrosecondsOf(size_t bytes) const
{
    // Two bytes per sample: at 48000 Hz in stereo that is 192000 bytes a second, so 38400 bytes
    // last 200000 microseconds.
    const int64_t bytesPerSecond = int64_t{m_rate} * m_channels * 2;
    return static_cast<int64_t>(bytes) * 1'000'000 / bytesPerSecond;
}

void AudioOutput::Push(const int16_t *samples, size_t bytes, int64_t endPts, uint64_t serial,
                       const std::atomic<bool> &stop)
{
    if (m_device == 0) {
        // No device to pace us: the clock does, and the samples go nowhere.
        const int64_t lead = BufferedMicroseconds;
        while (!stop && m_serial == serial && m_clock.Now() + lead < endPts)
            std::this_thread::sleep_for(WaitSlice);
        return;
    }
    std::unique_lock lock(m_mutex);
    // The check precedes the insert, so the queue can exceed the limit by one block. The timeout
    // lets the loop notice `stop` without a notification.
    while (!stop && m_serial == serial && MicrosecondsOf(m_buffer.size() - m_readOffset) >= BufferedMicroseconds)
        m_played.wait_for(lock, WaitSlice);
    if (stop || m_serial != serial)
        return;
    if (m_readOffset > 0) {
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<ptrdiff_t>(m_readOffset));
        m_readOffset = 0;
    }
    const auto *bytesIn = reinterpret_cast<const uint8_t *>(samples);
    m_buffer.insert(m_buffer.end(), bytesIn, bytesIn + bytes);
    m_endPts = endPts;
}

void AudioOutput::Clear(uint64_t serial)
{
    std::lock_guard lock(m_mutex);
    m_buffer.clear();
    m_readOffset = 0;
    m_serial = serial;
    m_played.notify_all();
}

bool AudioOutput::WaitDrained(uint64_t serial, const std::atomic<bool> &stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop && m_serial == serial && m_readOffset < m_buffer.size())
        m_played.wait_for(lock, WaitSlice);
    return !stop && m_serial == serial;
}

void AudioOutput::SetPaused(bool paused)
{
    std::lock_guard deviceLock(m_deviceMutex);
    m_paused = paused;
    if (m_device != 0)
        SDL_PauseAudioDevice(m_device, paused ? 1 : 0);
}

void AudioOutput::Callback(void *self, Uint8 *stream, int length)
{
    static_cast<AudioOutput *>(self)->Fill(stream, static_cast<size_t>(length));
}

void AudioOutput::Fill(Uint8 *stream, size_t length)
{
    std::lock_guard lock(m_mutex);
    const size_t available = m_buffer.size() - m_readOffset;
    const size_t copied = std::min(length, available);
    if (copied > 0)
        std::memcpy(stream, m_buffer.data() + m_readOffset, copied);
    std::memset(stream + copied, 0, length - copied);
    m_readOffset += copied;
    if (copied > 0 && m_drivesClock) {
        // What starts playing now is the first of the bytes just handed over.
        const size_t left = m_buffer.size() - m_readOffset;
        // With 1000000 as the buffer's end and 38400 bytes of 48000 Hz stereo counted here, the
        // clock is set to 800000.
        m_clock.Set(m_endPts - MicrosecondsOf(left + copied));
    }
    m_played.notify_all();
}

} // namespace arkelo::mediapack
