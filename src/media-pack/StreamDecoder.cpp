/*
 * Opens FFmpeg decoders from a demuxed stream's parameters, within the program's frame limits, and
 * puts frame times on one microsecond scale. Each failure on the way returns null, and the owning
 * pointer frees a half-built context.
 */
#include "StreamDecoder.h"

#include "core/media/MediaPackApi.h"

namespace arkelo::mediapack {

CodecContextPtr OpenDecoder(const AVStream &stream, int threads)
{
    const AVCodecParameters *parameters = stream.codecpar;
    if (parameters->width > MaxFrameSide || parameters->height > MaxFrameSide)
        return nullptr;
    const AVCodec *decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder)
        return nullptr;
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), parameters) < 0)
        return nullptr;
    codec->pkt_timebase = stream.time_base;
    codec->thread_count = threads;
    codec->thread_type = FF_THREAD_FRAME;
    // The side check above sees the container's claim; this limit also holds for sizes the decoder
    // finds in the data.
    codec->max_pixels = MaxFramePixels;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return nullptr;
    return codec;
}

int64_t FramePts(const AVFrame &frame, AVRational timeBase)
{
    if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    // With a time base of 1/90000, a timestamp of 180000 becomes 2000000.
    return av_rescale_q(frame.best_effort_timestamp, timeBase, AVRational{1, AV_TIME_BASE});
}

bool IsPlayableVideo(const AVStream &stream)
{
    return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO && (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
}

} // namespace arkelo::mediapack
