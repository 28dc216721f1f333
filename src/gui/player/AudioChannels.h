#pragma once

// Left, right or both channels: the player's audio hook makes one side heard on both.

#include <cstdint>

namespace arkelo {

enum class AudioChannel { Left = 0, Right = 1, Stereo = 2 };

// Copies the chosen side over the other in a block of interleaved signed 16-bit samples.
// Blocks of other than two channels, and stereo, are left as they are.
void ApplyAudioChannel(AudioChannel channel, int16_t *samples, int32_t bytes, int32_t channels);

} // namespace arkelo
