#pragma once

// What the player's threads share while one file plays: the events, the clock, the settings
// the program changes at any moment, and who has played to the end.

#include "PlayClock.h"
#include "core/media/MediaPackApi.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace arkelo::mediapack {

enum class Pipeline { Video, Audio };

class PlaybackContext {
public:
    PlayerEvents *events = nullptr;
    PlayClock clock;
    std::atomic<bool> stop{false};
    std::atomic<bool> paused{false};
    std::atomic<int64_t> currentPts{0};
    std::atomic<double> speed{0.0};  // 0: audio clock at normal speed
    std::atomic<int32_t> volume{128};
    std::atomic<bool> muted{false};
    std::atomic<bool> audioHook{false};
    std::atomic<int32_t> stepsAsked{0};  // frames to show while paused

    // Takes one of the steps asked for; false when there is none.
    bool TakeStep();

    // Which pipelines this file has; resets the ends.
    void Begin(bool video, bool audio);
    // `pipeline` played to the end of the position opened by `serial`; the events hear of the
    // end once every pipeline there has.
    void Finished(Pipeline pipeline, uint64_t serial);

private:
    std::mutex m_mutex;
    bool m_has[2] = {false, false};
    uint64_t m_finished[2] = {UINT64_MAX, UINT64_MAX};
    uint64_t m_reported = UINT64_MAX;
};

} // namespace arkelo::mediapack
