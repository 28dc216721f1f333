#pragma once

// The null output: every packet decoded as fast as the decoders go, nothing shown or heard,
// nothing paced. What it counts is what a benchmark or `lkbx play --null` reports.

#include "FFmpeg.h"
#include "core/media/MediaPackApi.h"

#include <atomic>

namespace arkelo::mediapack {

// Decodes `videoStream` and `audioStream` (-1 for none) of `format` from where it stands to
// its end, or until `stop`. The decoders are the caller's, opened for those streams.
PlayerCounts DecodeToNowhere(AVFormatContext &format, int videoStream, AVCodecContext *video, int audioStream,
                             AVCodecContext *audio, const std::atomic<bool> &stop);

} // namespace arkelo::mediapack
