/*
 * Decodes the picture streams of one file a frame at a time, reading only as much input as the
 * next frame needs. Open lists the video streams, covers included; DecodeNext then takes turns
 * between asking the decoder for a frame and feeding it a packet until a frame comes out. A
 * decoder is started on the first request for a stream and stays until another stream is asked for
 * or Close. CurrentFrame converts what the last DecodeNext left, so it yields nothing after one
 * that failed.
 */
#include "PackProbeDecoder.h"

#include "FileInput.h"

namespace arkelo::mediapack {

namespace {

bool IsCover(const AVStream &stream)
{
    return (stream.disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

// The product is taken in 64 bits, so two large sides cannot overflow int before the comparison.
bool FrameSizeInBounds(int width, int height)
{
    return width > 0 && height > 0 && width <= MaxFrameSide && height <= MaxFrameSide
        && int64_t{width} * height <= MaxFramePixels;
}

} // namespace

bool PackProbeDecoder::Open(const char *path, const std::atomic<bool> *cancel)
{
    Close();
    m_cancel = cancel;
    std::unique_ptr<FileInput> input = FileInput::Open(path);
    if (!input)
        return false;
    m_demuxer = Demuxer::Open(std::move(input), path, cancel);
    if (!m_demuxer || Cancelled()) {
        m_demuxer.reset();
        return false;
    }
    const AVFormatContext *format = m_demuxer->Format();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            m_pictureStreams.push_back(static_cast<int>(i));
    }
    return true;
}

int64_t PackProbeDecoder::Duration() const
{
    if (!m_demuxer)
        return AV_NOPTS_VALUE;
    const int64_t duration = m_demuxer->Format()->duration;  // AV_TIME_BASE is microseconds
    // AV_NOPTS_VALUE is itself negative, so an unknown length and any other negative one come out
    // the same.
    return duration >= 0 ? duration : AV_NOPTS_VALUE;
}

int32_t PackProbeDecoder::PictureStreamCount() const
{
    return static_cast<int32_t>(m_pictureStreams.size());
}

bool PackProbeDecoder::DecodeNext(int32_t pictureStream)
{
    m_hasFrame = false;
    if (pictureStream != m_activePicture && !StartDecoder(pictureStream))
        return false;
    if (!m_codec)
        return false;
    for (;;) {
        if (Cancelled())
            return false;
        const int received = avcodec_receive_frame(m_codec.get(), m_frame.get());
        if (received == 0) {
            m_hasFrame = FrameSizeInBounds(m_frame->width, m_frame->height);
            return m_hasFrame;
        }
        if (PassOverDamage(received))
            continue;
        // EAGAIN means the decoder wants input first. AVERROR_EOF, which a drained decoder returns
        // once it is empty, ends the loop like any other error.
        if (received != AVERROR(EAGAIN) || !FeedDecoder())
            return false;
    }
}

bool PackProbeDecoder::PassOverDamage(int error)
{
    constexpr int MaxDamagedPackets = 32;
    // Only damage raises the count, and sending and receiving share it for the whole stream: the
    // 32nd failure is still passed over, the 33rd is not.
    return error == AVERROR_INVALIDDATA && ++m_damagedPackets <= MaxDamagedPackets;
}

bool PackProbeDecoder::StartDecoder(int32_t pictureStream)
{
    m_codec.reset();
    // Recorded before the checks, so a stream that fails to start is not tried again on each call:
    // DecodeNext finds it active but without a codec.
    m_activePicture = pictureStream;
    m_coverSent = false;
    m_damagedPackets = 0;
    m_inputEnded = false;
    if (pictureStream < 0 || pictureStream >= PictureStreamCount())
        return false;
    const AVCodecParameters *parameters = m_demuxer->Format()->streams[m_pictureStreams[pictureStream]]->codecpar;
    // Zero means "not yet known" here; the decoder finds the size in the first frame.
    if (parameters->width > MaxFrameSide || parameters->height > MaxFrameSide)
        return false;
    const AVCodec *decoder = avcodec_find_decoder(parameters->codec_id);
    if (!decoder)
        return false;
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), parameters) < 0)
        return false;
    codec->thread_count = 1;  // a probe wants its first frame soon, not many frames fast
    // The stream itself may name a larger size than the container did; the decoder then refuses
    // the picture instead of allocating it.
    codec->max_pixels = MaxFramePixels;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return false;
    if (!m_packet)
        m_packet.reset(av_packet_alloc());
    if (!m_frame)
        m_frame.reset(av_frame_alloc());
    if (!m_packet || !m_frame)
        return false;
    m_codec = std::move(codec);
    return true;
}

bool PackProbeDecoder::FeedDecoder()
{
    if (m_inputEnded)
        return false;
    AVFormatContext *format = m_demuxer->Format();
    AVStream *stream = format->streams[m_pictureStreams[m_activePicture]];
    if (IsCover(*stream)) {
        // The cover is one packet the demuxer already holds; the file is not read for it.
        if (m_coverSent || stream->attached_pic.size <= 0) {
            m_inputEnded = true;
            return avcodec_send_packet(m_codec.get(), nullptr) >= 0;
        }
        m_coverSent = true;
        return avcodec_send_packet(m_codec.get(), &stream->attached_pic) >= 0;
    }
    for (;;) {
        // Packets of other streams come from the buffer without a read that would fail.
        if (Cancelled())
            return false;
        if (av_read_frame(format, m_packet.get()) < 0) {
            // The end of the file, or damage that ends it: what the decoder holds still comes out.
            m_inputEnded = true;
            return avcodec_send_packet(m_codec.get(), nullptr) >= 0;
        }
        const bool ours = m_packet->stream_index == stream->index;
        const int sent = ours ? avcodec_send_packet(m_codec.get(), m_packet.get()) : 0;
        // Needed whether or not the packet was sent: the decoder keeps its own reference, and the
        // next read would leak this one.
        av_packet_unref(m_packet.get());
        // Foreign and damaged packets keep the loop reading; an accepted one ends it with true,
        // any other error with false.
        if (ours && !PassOverDamage(sent))
            return sent >= 0;
    }
}

bool PackProbeDecoder::CurrentFrame(PackFrame &frame)
{
    return m_hasFrame && m_converter.Convert(*m_frame, frame);
}

// Leaves m_packet and m_frame allocated for the next file.
void PackProbeDecoder::Close()
{
    m_hasFrame = false;
    m_codec.reset();
    m_activePicture = -1;
    m_coverSent = false;
    m_inputEnded = false;
    m_damagedPackets = 0;
    m_pictureStreams.clear();
    m_demuxer.reset();
    m_cancel = nullptr;
}

void PackProbeDecoder::Release()
{
    delete this;
}

} // namespace arkelo::mediapack
