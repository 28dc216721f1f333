/*
 * Computes media time from a base pair, a media time and the wall time it held at, which each
 * setter renews.
 */
#include "PlayClock.h"

namespace arkelo::mediapack {

// The caller holds m_mutex. With a base of 1,000,000, speed 2 and 500,000 elapsed, the result is
// 2,000,000.
int64_t PlayClock::NowLocked(Wall::time_point wall) const
{
    if (m_paused)
        return m_base;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(wall - m_baseWall).count();
    return m_base + static_cast<int64_t>(static_cast<double>(elapsed) * m_speed);
}

int64_t PlayClock::Now() const
{
    std::lock_guard lock(m_mutex);
    return NowLocked(Wall::now());
}

void PlayClock::Set(int64_t pts)
{
    std::lock_guard lock(m_mutex);
    m_base = pts;
    m_baseWall = Wall::now();
}

void PlayClock::SetPaused(bool paused)
{
    std::lock_guard lock(m_mutex);
    const Wall::time_point wall = Wall::now();
    // Taken under the old state: pausing banks the time run so far, and resuming leaves out the
    // time spent paused.
    m_base = NowLocked(wall);
    m_baseWall = wall;
    m_paused = paused;
}

void PlayClock::SetSpeed(double speed)
{
    std::lock_guard lock(m_mutex);
    const Wall::time_point wall = Wall::now();
    // Banked at the old speed, or the new one would rescale time already played.
    m_base = NowLocked(wall);
    m_baseWall = wall;
    m_speed = speed;
}

} // namespace arkelo::mediapack
