#include "PlayerControls.h"

#include <algorithm>

namespace arkelo {

namespace {

// A length times a position, in 128 bits: a damaged record may give any length.
__extension__ typedef __int128 Product;

} // namespace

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
    const Product position = Product(std::min<int64_t>(pts, duration)) * maximum / duration;
    return static_cast<int>(position);
}

int64_t SeekTargetFor(int position, int maximum, int64_t duration)
{
    if (maximum <= 0 || duration <= 0)
        return 0;
    return static_cast<int64_t>(Product(duration) * std::clamp(position, 0, maximum) / maximum);
}

} // namespace arkelo
