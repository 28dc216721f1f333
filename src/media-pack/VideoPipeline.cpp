#include "VideoPipeline.h"

#include "StreamDecoder.h"

#include <algorithm>
#include <chrono>

namespace arkelo::mediapack {

namespace {

constexpr int64_t FallbackFrameDuration = 40'000;
// A frame this far ahead of the clock is a jump in the file's times (damage, a new
// sequence), not a frame to wait for.
constexpr int64_t NoSyncThreshold = 10'000'000;
constexpr int64_t WaitSlice = 10'000;

int64_t FrameDurationOf(const AVStream &stream)
{
    const AVRational rate = stream.avg_frame_rate.num > 0 ? stream.avg_frame_rate : stream.r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        return FallbackFrameDuration;
    const int64_t duration = av_rescale(AV_TIME_BASE, rate.den, rate.num);
    return duration > 0 ? duration : FallbackFrameDuration;
}

} // namespace

VideoPipeline::VideoPipeline(PlaybackContext &context, PacketQueue &packets, CodecContextPtr codec,
                             const AVStream &stream)
    : m_context(context),
      m_packets(packets),
      m_codec(std::move(codec)),
      m_timeBase(stream.time_base),
      m_frameDuration(FrameDurationOf(stream)),
      m_frame(av_frame_alloc()),
      m_shown(av_frame_alloc()),
      m_serial(packets.Serial())
{
}

void VideoPipeline::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void VideoPipeline::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void VideoPipeline::Run()
{
    if (!m_frame || !m_shown)
        return;
    PacketQueue::Entry entry;
    while (m_packets.Pop(entry)) {
        switch (entry.kind) {
        case PacketQueue::Kind::Flush:
            avcodec_flush_buffers(m_codec.get());
            av_frame_unref(m_shown.get());
            m_serial = entry.serial;
            m_seekTarget = entry.seekTarget;
            m_lastPts = AV_NOPTS_VALUE;
            break;
        case PacketQueue::Kind::Packet:
            // A damaged packet is skipped; the decoder resynchronises on the next keyframe.
            avcodec_send_packet(m_codec.get(), entry.packet.get());
            ReceiveFrames();
            break;
        case PacketQueue::Kind::End:
            avcodec_send_packet(m_codec.get(), nullptr);
            ReceiveFrames();
            avcodec_flush_buffers(m_codec.get());
            if (!m_context.stop)
                m_context.Finished(Pipeline::Video, entry.serial);
            break;
        }
    }
}

void VideoPipeline::ReceiveFrames()
{
    while (!m_context.stop && avcodec_receive_frame(m_codec.get(), m_frame.get()) == 0) {
        if (m_packets.Serial() == m_serial)
            Present(*m_frame);
        av_frame_unref(m_frame.get());
    }
}

void VideoPipeline::Present(const AVFrame &frame)
{
    int64_t pts = FramePts(frame, m_timeBase);
    if (pts == AV_NOPTS_VALUE)
        pts = m_lastPts == AV_NOPTS_VALUE ? 0 : m_lastPts + m_frameDuration;
    m_lastPts = pts;
    if (m_seekTarget != AV_NOPTS_VALUE) {
        // The frame on screen at the target is the last one that starts at or before it.
        if (pts + m_frameDuration <= m_seekTarget)
            return;
        m_seekTarget = AV_NOPTS_VALUE;
    }
    // Converted only once due, at the size the surface has then.
    if (!WaitFor(pts) || !Show(frame, pts))
        return;
    m_context.currentPts = pts;
    m_context.events->Position(pts);
}

bool VideoPipeline::Show(const AVFrame &frame, int64_t pts)
{
    const std::pair<int32_t, int32_t> size = m_context.OutputSize();
    PackFrame picture;
    if (!m_converter.Convert(frame, picture, size.first, size.second))
        return false;
    m_context.events->Frame(picture, pts);
    m_shownSize = size;
    m_shownPts = pts;
    if (&frame != m_shown.get()) {
        av_frame_unref(m_shown.get());
        av_frame_ref(m_shown.get(), &frame);
    }
    return true;
}

bool VideoPipeline::WaitFor(int64_t pts)
{
    for (;;) {
        if (m_context.stop || m_packets.Serial() != m_serial)
            return false;
        const int64_t ahead = pts - m_context.clock.Now();
        if (ahead <= 0 || ahead > NoSyncThreshold)
            return true;
        if (m_context.paused && m_context.TakeStep()) {
            // The paused clock stands on the stepped frame, so that the next one waits again.
            m_context.clock.Set(pts);
            return true;
        }
        // Paused, the frame on screen may wait for long: it follows the surface's size.
        if (m_shown->buf[0] && m_context.OutputSize() != m_shownSize)
            Show(*m_shown, m_shownPts);
        std::this_thread::sleep_for(std::chrono::microseconds(std::min(ahead, WaitSlice)));
    }
}

} // namespace arkelo::mediapack
