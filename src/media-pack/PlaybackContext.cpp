#include "PlaybackContext.h"

namespace arkelo::mediapack {

void PlaybackContext::Begin(bool video, bool audio)
{
    std::lock_guard lock(m_mutex);
    m_has[0] = video;
    m_has[1] = audio;
    m_finished[0] = m_finished[1] = m_reported = UINT64_MAX;
}

void PlaybackContext::Finished(Pipeline pipeline, uint64_t serial)
{
    bool ended = false;
    {
        std::lock_guard lock(m_mutex);
        m_finished[static_cast<int>(pipeline)] = serial;
        ended = m_reported != serial;
        for (int i = 0; i < 2; ++i)
            ended = ended && (!m_has[i] || m_finished[i] == serial);
        if (ended)
            m_reported = serial;
    }
    if (ended)
        events->Ended();
}

bool PlaybackContext::TakeStep()
{
    int32_t asked = stepsAsked;
    while (asked > 0) {
        if (stepsAsked.compare_exchange_weak(asked, asked - 1))
            return true;
    }
    return false;
}

} // namespace arkelo::mediapack
