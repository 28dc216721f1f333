#include "PlayerControls.h"

namespace arkelo {

TransportControls TransportFor(TPlayState state)
{
    switch (state) {
    case TPlayState::psPlay:
    case TPlayState::psResume:
        return {false, true, true, false};
    case TPlayState::psPause:
        return {true, false, false, true};
    case TPlayState::psStop:
        return {true, false, false, false};
    case TPlayState::psStep:
    case TPlayState::psEnd:
        break;
    }
    return {};
}

bool IsPlaying(TPlayState state)
{
    return state == TPlayState::psPlay || state == TPlayState::psResume;
}

bool WantsOnTop(int topState, TPlayState state)
{
    return topState == 2 || (topState == 1 && IsPlaying(state));
}

std::optional<int> SliderPositionFor(int64_t pts, int64_t duration, int maximum)
{
    if (pts < 0 || duration <= 0 || maximum <= 0)
        return std::nullopt;
    // A position past the recorded length (a record rounded down) keeps the thumb at the end.
    const int64_t position = std::min<int64_t>(pts, duration) * maximum / duration;
    return static_cast<int>(position);
}

int64_t SeekTargetFor(int position, int maximum, int64_t duration)
{
    if (maximum <= 0 || duration <= 0)
        return 0;
    return duration * position / maximum;
}

} // namespace arkelo
