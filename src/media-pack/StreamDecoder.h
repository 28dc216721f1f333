#pragma once

// Opening a stream's decoder and reading its frames' times, shared by the player's pipelines.

#include "FFmpeg.h"

namespace arkelo::mediapack {

// Null when FFmpeg has no decoder for the stream or refuses its parameters. `threads` 0 lets
// FFmpeg use every core; video decoders thread by frames.
CodecContextPtr OpenDecoder(const AVStream &stream, int threads);

// The frame's presentation time in microseconds, AV_NOPTS_VALUE when it has none.
int64_t FramePts(const AVFrame &frame, AVRational timeBase);

// Whether `stream` is a picture stream that plays (not a cover).
bool IsPlayableVideo(const AVStream &stream);

} // namespace arkelo::mediapack
