#pragma once

// What the player window's transport controls show for each play state, and the arithmetic
// between the position slider and the play position.

#include "core/media/FFPlayer.h"

#include <cstdint>
#include <optional>

namespace arkelo {

struct TransportControls {
    // Unset: the state leaves that control as it was.
    std::optional<bool> play;
    std::optional<bool> pause;
    std::optional<bool> stop;
    bool resumeHint = false;  // the play button reads "继续" rather than "播放"
};

TransportControls TransportFor(TPlayState state);

// Whether playback counts as running for "on top while playing".
bool IsPlaying(TPlayState state);

// TopState: 0 never on top, 1 on top while playing, 2 always on top.
bool WantsOnTop(int topState, TPlayState state);

// The slider position for `pts` on a slider of 0..maximum, or nothing when the length is
// unknown or the position is not a time.
std::optional<int> SliderPositionFor(int64_t pts, int64_t duration, int maximum);

// The play position a slider position stands for.
int64_t SeekTargetFor(int position, int maximum, int64_t duration);

} // namespace arkelo
