/*
 * Counts nested holds under a mutex; the worker sleeps on a condition variable until the count is
 * zero.
 */
#include "WorkerHold.h"

namespace arkelo {

void WorkerHold::hold()
{
    const std::lock_guard lock(m_mutex);
    ++m_holds;
}

void WorkerHold::release()
{
    {
        const std::lock_guard lock(m_mutex);
        // A release after releaseAll finds zero; a negative count would keep waitWhileHeld, which
        // wants exactly zero, waiting.
        if (m_holds > 0)
            --m_holds;
        if (m_holds > 0)
            return;
    }
    m_released.notify_all();
}

void WorkerHold::releaseAll()
{
    {
        const std::lock_guard lock(m_mutex);
        m_holds = 0;
    }
    m_released.notify_all();
}

bool WorkerHold::held() const
{
    const std::lock_guard lock(m_mutex);
    return m_holds > 0;
}

void WorkerHold::waitWhileHeld()
{
    std::unique_lock lock(m_mutex);
    m_released.wait(lock, [this] { return m_holds == 0; });
}

} // namespace arkelo
