/*
 * Pulls packets from the demuxer on the caller's thread and runs them through up to two decoders,
 * keeping only a count of pictures and the time span each stream covered. ReceiveAll empties a
 * decoder after each packet sent to it, which leaves room for the next packet, and once more after
 * the final flush.
 */
#include "NullPlayback.h"

#include "StreamDecoder.h"

#include <algorithm>

namespace arkelo::mediapack {

namespace {

// How far one stream's decoding got, in microseconds.
struct StreamSpan {
    // Both stay AV_NOPTS_VALUE until a frame with a timestamp arrives, and Length is 0 until then.
    int64_t first = AV_NOPTS_VALUE;
    int64_t end = AV_NOPTS_VALUE;

    void Add(int64_t pts, int64_t duration)
    {
        if (pts == AV_NOPTS_VALUE)
            return;
        if (first == AV_NOPTS_VALUE || pts < first)
            first = pts;
        // Frames may come in any order: 40000 and then 0, each lasting 40000, give a span from 0
        // to 80000.
        end = std::max(end == AV_NOPTS_VALUE ? pts : end, pts + duration);
    }
    int64_t Length() const { return first == AV_NOPTS_VALUE ? 0 : end - first; }
};

int64_t FrameDuration(const AVFrame &frame, const AVStream &stream)
{
    // 1024 samples at 48000 Hz last 21333 microseconds; a picture at 25 frames a second lasts
    // 40000. Without a usable rate the duration is 0.
    if (frame.sample_rate > 0)
        return av_rescale(frame.nb_samples, AV_TIME_BASE, frame.sample_rate);
    const AVRational rate = stream.avg_frame_rate;
    return rate.num > 0 && rate.den > 0 ? av_rescale(AV_TIME_BASE, rate.den, rate.num) : 0;
}

// Takes every frame the decoder has ready; the count of them.
int64_t ReceiveAll(AVCodecContext &codec, AVFrame &frame, const AVStream &stream, StreamSpan &span)
{
    int64_t frames = 0;
    while (avcodec_receive_frame(&codec, &frame) == 0) {
        ++frames;
        span.Add(FramePts(frame, stream.time_base), FrameDuration(frame, stream));
        av_frame_unref(&frame);
    }
    return frames;
}

} // namespace

PlayerCounts DecodeToNowhere(AVFormatContext &format, int videoStream, AVCodecContext *video, int audioStream,
                             AVCodecContext *audio, const std::atomic<bool> &stop)
{
    PlayerCounts counts;
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return counts;
    StreamSpan videoSpan;
    StreamSpan audioSpan;
    while (!stop && av_read_frame(&format, packet.get()) >= 0) {
        if (video && packet->stream_index == videoStream) {
            avcodec_send_packet(video, packet.get());
            counts.videoFrames += ReceiveAll(*video, *frame, *format.streams[videoStream], videoSpan);
        } else if (audio && packet->stream_index == audioStream) {
            avcodec_send_packet(audio, packet.get());
            ReceiveAll(*audio, *frame, *format.streams[audioStream], audioSpan);
        }
        av_packet_unref(packet.get());
    }
    if (video) {
        // A null packet starts draining: the decoder gives out the frames it held back for
        // reordering or threading, which the count would otherwise miss.
        avcodec_send_packet(video, nullptr);
        counts.videoFrames += ReceiveAll(*video, *frame, *format.streams[videoStream], videoSpan);
    }
    if (audio) {
        avcodec_send_packet(audio, nullptr);
        ReceiveAll(*audio, *frame, *format.streams[audioStream], audioSpan);
    }
    counts.decodedDuration = std::max(videoSpan.Length(), audioSpan.Length());
    return counts;
}

} // namespace arkelo::mediapack
