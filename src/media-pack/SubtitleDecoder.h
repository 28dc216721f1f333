#pragma once

// The selected subtitle stream's decoder, run on the reader thread as its packets are demuxed:
// text (SubRip, ASS, WebVTT, MP4 text ...) becomes plain lines and pictures (DVD, Blu-ray,
// DVB) ARGB pixels, each handed to the events with its times.

#include "FFmpeg.h"
#include "core/media/MediaPackApi.h"

#include <memory>
#include <string>
#include <vector>

namespace arkelo::mediapack {

class SubtitleDecoder {
public:
    // Null when FFmpeg has no decoder for the stream. Pictures of a stream that does not tell
    // the size they are placed on (in its header or its display sets) are placed on the
    // video's (`videoWidth` x `videoHeight`).
    static std::unique_ptr<SubtitleDecoder> Open(const AVStream &stream, int videoWidth, int videoHeight);

    // Hands what `packet` holds to `events`; a damaged packet gives nothing.
    void Decode(AVPacket &packet, PlayerEvents &events);
    // After a seek: what the decoder held belongs to the old place.
    void Flush();

private:
    SubtitleDecoder(CodecContextPtr codec, const AVStream &stream, int videoWidth, int videoHeight)
        : m_codec(std::move(codec)),
          m_stream(stream.index),
          m_timeBase(stream.time_base),
          m_videoWidth(videoWidth),
          m_videoHeight(videoHeight)
    {
    }

    void ShowPicture(const AVSubtitleRect &rect, PackSubtitle cue, PlayerEvents &events);

    CodecContextPtr m_codec;
    int m_stream;
    AVRational m_timeBase;
    int m_videoWidth;
    int m_videoHeight;
    std::vector<uint32_t> m_pixels;
};

// The text an ASS event line ("ReadOrder,Layer,Style,Name,MarginL,MarginR,MarginV,Effect,Text",
// as FFmpeg gives it) shows: override blocks dropped, its line breaks as '\n'.
std::string VisibleAssText(const char *event);

} // namespace arkelo::mediapack
