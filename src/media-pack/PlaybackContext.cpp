/*
 * Keeps the state that playback threads share, using atomics for single values and a mutex for the
 * record of which pipelines have ended.
 */
#include "PlaybackContext.h"

namespace arkelo::mediapack {

void PlaybackContext::Begin(bool video, bool audio)
{
    std::lock_guard lock(m_mutex);
    m_has[0] = video;
    m_has[1] = audio;
    // No serial in use reaches UINT64_MAX, so it stands for "not ended".
    m_finished[0] = m_finished[1] = m_reported = UINT64_MAX;
}

void PlaybackContext::Finished(Pipeline pipeline, uint64_t serial)
{
    bool ended = false;
    {
        std::lock_guard lock(m_mutex);
        m_finished[static_cast<int>(pipeline)] = serial;
        // Ended goes out once per serial: if video finishes 2 first, nothing happens until audio
        // also reports 2.
        ended = m_reported != serial;
        for (int i = 0; i < 2; ++i)
            ended = ended && (!m_has[i] || m_finished[i] == serial);
        if (ended)
            m_reported = serial;
    }
    // Called with the mutex released, so a handler may call back into this object.
    if (ended)
        events->Ended();
}

bool PlaybackContext::TakeStep()
{
    int32_t asked = stepsAsked;
    while (asked > 0) {
        // A failed exchange reloads `asked`, so two threads cannot take the same step or push the
        // count below zero.
        if (stepsAsked.compare_exchange_weak(asked, asked - 1))
            return true;
    }
    return false;
}

void PlaybackContext::SetOutputSize(int32_t width, int32_t height)
{
    // One bad side voids both: 1280 x 0 is stored as 0 x 0.
    if (width <= 0 || height <= 0)
        width = height = 0;
    m_outputSize = uint64_t{static_cast<uint32_t>(width)} << 32 | static_cast<uint32_t>(height);
}

std::pair<int32_t, int32_t> PlaybackContext::OutputSize() const
{
    const uint64_t size = m_outputSize;
    return {static_cast<int32_t>(size >> 32), static_cast<int32_t>(size & 0xffffffffu)};
}

} // namespace arkelo::mediapack
