/*
 * Overwrites one side of each stereo pair with the other, in place.
 */
#include "AudioChannels.h"

namespace arkelo {

void ApplyAudioChannel(AudioChannel channel, int16_t *samples, int32_t bytes, int32_t channels)
{
    if (channel == AudioChannel::Stereo || channels != 2 || !samples || bytes <= 0)
        return;
    // Two bytes a sample, two samples a frame: 4096 bytes hold 1024 frames.
    const int32_t frames = bytes / 2 / 2;
    for (int32_t frame = 0; frame < frames; ++frame) {
        int16_t *left = samples + 2 * frame;
        if (channel == AudioChannel::Left)
            left[1] = left[0];
        else
            left[0] = left[1];
    }
}

} // namespace arkelo
