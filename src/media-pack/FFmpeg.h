/*
 * Lets unique_ptr own what FFmpeg allocates, so that an early return or a reset gives a decoder,
 * frame or packet back through the library call made for it.
 */
#pragma once

// The FFmpeg headers the pack uses, and owners that free FFmpeg's objects.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace arkelo::mediapack {

struct CodecContextFree {
    void operator()(AVCodecContext *context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame *frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket *packet) const { av_packet_free(&packet); }
};
// For raw av_malloc memory, such as a pixel buffer, which must not go to delete.
struct AvFree {
    void operator()(void *memory) const { av_free(memory); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;

} // namespace arkelo::mediapack
