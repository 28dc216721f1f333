#pragma once

// The media time that pictures are shown against: wall time scaled by the speed, frozen while
// paused, and moved by whoever drives it (the audio device, a seek). Safe from any thread.

#include <chrono>
#include <cstdint>
#include <mutex>

namespace arkelo::mediapack {

class PlayClock {
public:
    // Microseconds of media time.
    int64_t Now() const;
    void Set(int64_t pts);
    void SetPaused(bool paused);
    void SetSpeed(double speed);

private:
    using Wall = std::chrono::steady_clock;

    int64_t NowLocked(Wall::time_point wall) const;

    mutable std::mutex m_mutex;
    int64_t m_base = 0;  // media time at m_baseWall
    Wall::time_point m_baseWall = Wall::now();
    double m_speed = 1.0;
    bool m_paused = false;
};

} // namespace arkelo::mediapack
