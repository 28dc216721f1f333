#pragma once

// What the player's threads share while one file plays: the events, the clock, the settings
// the program changes at any moment, and who has played to the end.

#include "PlayClock.h"
#include "core/media/MediaPackApi.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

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

    // Where frames are shown, 0 x 0 for the stream's own size; one word, so that a reader
    // never sees the width of one size with the height of another.
    void SetOutputSize(int32_t width, int32_t height);
    std::pair<int32_t, int32_t> OutputSize() const;

    // Which pipelines this file has; resets the ends.
    void Begin(bool video, bool audio);
    // `pipeline` played to the end of the position opened by `serial`; the events hear of the
    // end once every pipeline there has.
    void Finished(Pipeline pipeline, uint64_t serial);

private:
    std::atomic<uint64_t> m_outputSize{0};
    std::mutex m_mutex;
    bool m_has[2] = {false, false};
    uint64_t m_finished[2] = {UINT64_MAX, UINT64_MAX};
    uint64_t m_reported = UINT64_MAX;
};

} // namespace arkelo::mediapack
