/*
 * Turns queued audio packets into sound on a thread of its own. Run pops entries in order: packets
 * are decoded, and Play resamples each frame to the output's format, trims it to a seek target,
 * applies the volume and hands it to Output, which changes the tempo if the speed asks for it and
 * pushes the result. A Flush entry resets the decoder, resampler, stretcher and times, and brings
 * the serial under which later samples are pushed. An End entry empties each stage before the
 * finish is reported.
 */
#include "AudioPipeline.h"

#include "StreamDecoder.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <limits>

namespace arkelo::mediapack {

namespace {

constexpr int FullVolume = 128;
constexpr int MaxInputChannels = 64;
constexpr unsigned StretchChunkFrames = 4096;

} // namespace

// Starting from the queue's current serial lets frames through before any Flush entry has come.
AudioPipeline::AudioPipeline(PlaybackContext &context, PacketQueue &packets, AudioOutput &output,
                             AVFormatContext &format, const std::atomic<int> &stream, bool reportsPosition)
    : m_context(context),
      m_packets(packets),
      m_output(output),
      m_format(format),
      m_wantedStream(stream),
      m_reportsPosition(reportsPosition),
      m_frame(av_frame_alloc()),
      m_serial(packets.Serial())
{
}

AudioPipeline::~AudioPipeline()
{
    // The thread uses the resampler, so it must have ended before that is freed. Join merely
    // waits: Run returns once Pop gives false, so the queue has to be ended for this not to block.
    Join();
    swr_free(&m_resampler);
}

bool AudioPipeline::Start()
{
    // The decoder is opened before the thread exists, so the caller learns of a stream that can't
    // be played from the return value.
    if (!m_frame || !OpenDecoder(m_wantedStream))
        return false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void AudioPipeline::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool AudioPipeline::OpenDecoder(int stream)
{
    // Recorded even if opening fails: m_codec is then null, packets are skipped, and a Flush
    // doesn't try the same stream again.
    m_stream = stream;
    m_codec.reset();
    swr_free(&m_resampler);
    if (stream < 0 || static_cast<unsigned>(stream) >= m_format.nb_streams)
        return false;
    m_codec = mediapack::OpenDecoder(*m_format.streams[stream], 1);
    return m_codec != nullptr;
}

void AudioPipeline::Run()
{
    PacketQueue::Entry entry;
    while (m_packets.Pop(entry)) {
        switch (entry.kind) {
        case PacketQueue::Kind::Flush:
            // A newly wanted stream takes effect here and nowhere else in the loop, so a change of
            // stream needs a Flush entry to follow it.
            if (m_wantedStream != m_stream)
                OpenDecoder(m_wantedStream);
            else if (m_codec)
                avcodec_flush_buffers(m_codec.get());
            swr_free(&m_resampler);  // what it holds back belongs to the old position
            m_stretch.clear();
            m_stretchTempo = 0;
            m_output.Clear(entry.serial);
            m_serial = entry.serial;
            m_seekTarget = entry.seekTarget;
            m_nextPts = entry.seekTarget;
            m_reportedPts = entry.seekTarget;
            break;
        case PacketQueue::Kind::Packet:
            if (m_codec) {
                // Taking out all ready frames after each packet leaves the decoder room for the
                // next one.
                avcodec_send_packet(m_codec.get(), entry.packet.get());
                ReceiveFrames();
            }
            break;
        case PacketQueue::Kind::End:
            if (m_codec) {
                // A null packet makes the decoder give up the frames it still holds. It then
                // refuses input until its buffers are flushed, which is done right after.
                avcodec_send_packet(m_codec.get(), nullptr);
                ReceiveFrames();
                avcodec_flush_buffers(m_codec.get());
            }
            // The stretcher holds back some samples too. They belong to the last frame played,
            // whose end is m_nextPts.
            if (m_stretchTempo != 0) {
                m_stretch.flush();
                DrainStretch(m_nextPts);
            }
            // A seek or stop during the wait makes this false, so no finish is reported for a
            // position already left.
            if (m_output.WaitDrained(entry.serial, m_context.stop))
                m_context.Finished(Pipeline::Audio, entry.serial);
            break;
        }
    }
}

void AudioPipeline::ReceiveFrames()
{
    while (!m_context.stop && avcodec_receive_frame(m_codec.get(), m_frame.get()) == 0) {
        // The queue's serial can run ahead of m_serial while a Flush entry still waits to be
        // popped. Frames from before it are decoded but not played.
        if (m_packets.Serial() == m_serial)
            Play(*m_frame);
        av_frame_unref(m_frame.get());
    }
}

bool AudioPipeline::Resample(const AVFrame &frame)
{
    if (frame.ch_layout.nb_channels <= 0 || frame.ch_layout.nb_channels > MaxInputChannels || frame.sample_rate <= 0
        || frame.nb_samples <= 0)
        return false;
    // The input may change format mid-stream (a new sequence); the resampler follows it.
    if (m_resampler) {
        int64_t rate = 0;
        int64_t format = 0;
        av_opt_get_int(m_resampler, "in_sample_rate", 0, &rate);
        av_opt_get_int(m_resampler, "in_sample_fmt", 0, &format);
        AVChannelLayout layout{};
        av_opt_get_chlayout(m_resampler, "in_chlayout", 0, &layout);
        const bool same = rate == frame.sample_rate && format == frame.format
                          && av_channel_layout_compare(&layout, &frame.ch_layout) == 0;
        av_channel_layout_uninit(&layout);
        if (!same)
            swr_free(&m_resampler);
    }
    if (!m_resampler) {
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, m_output.Channels());
        // Older swresample takes the input layout by non-const pointer; it only reads it.
        auto *inLayout = const_cast<AVChannelLayout *>(&frame.ch_layout);
        const bool ready = swr_alloc_set_opts2(&m_resampler, &outLayout, AV_SAMPLE_FMT_S16, m_output.Rate(), inLayout, static_cast<AVSampleFormat>(frame.format),
                                               frame.sample_rate, 0, nullptr)
                               >= 0
                           && swr_init(m_resampler) >= 0;
        av_channel_layout_uninit(&outLayout);
        if (!ready) {
            swr_free(&m_resampler);
            return false;
        }
    }
    // An upper bound that includes samples held inside the resampler. The buffer is sized for it,
    // and m_sampleFrames then says how much of it is valid.
    const int capacity = swr_get_out_samples(m_resampler, frame.nb_samples);
    if (capacity <= 0)
        return false;
    m_samples.resize(static_cast<size_t>(capacity) * static_cast<size_t>(m_output.Channels()));
    auto *out = reinterpret_cast<uint8_t *>(m_samples.data());
    const int converted = swr_convert(m_resampler, &out, capacity, const_cast<const uint8_t **>(frame.extended_data),
                                      frame.nb_samples);
    if (converted < 0)
        return false;
    m_sampleFrames = static_cast<size_t>(converted);
    return true;
}

void AudioPipeline::Play(const AVFrame &frame)
{
    int64_t pts = FramePts(frame, m_format.streams[m_stream]->time_base);
    // A frame without a timestamp is taken to start where the one before it ended, or at the seek
    // target after a flush.
    if (pts == AV_NOPTS_VALUE)
        pts = m_nextPts;
    if (!Resample(frame))
        return;
    const int rate = m_output.Rate();
    const auto channels = static_cast<size_t>(m_output.Channels());
    int16_t *samples = m_samples.data();
    size_t frames = m_sampleFrames;
    const int64_t endPts = pts + static_cast<int64_t>(frames) * AV_TIME_BASE / rate;
    m_nextPts = endPts;
    // Decoding can start before the seek target, so frames that end by then are dropped and the
    // one that crosses it is cut. With a target of 1000000 and a frame of 1024 samples at 48000 Hz
    // starting at 990000, 480 are skipped and 544 play from 1000000. The target is then cleared,
    // so later frames pass whole.
    if (m_seekTarget != AV_NOPTS_VALUE) {
        if (endPts <= m_seekTarget)
            return;
        if (m_seekTarget > pts) {
            const auto skipped = std::min(frames, static_cast<size_t>((m_seekTarget - pts) * rate / AV_TIME_BASE));
            samples += skipped * channels;
            frames -= skipped;
            pts = m_seekTarget;
        }
        m_seekTarget = AV_NOPTS_VALUE;
    }
    if (frames == 0)
        return;
    const size_t bytes = frames * channels * sizeof(int16_t);
    // The hook gets the samples before volume and tempo are applied, so muting doesn't silence
    // what it receives.
    if (m_context.audioHook && bytes <= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        m_context.events->AudioBlock(pts, samples, static_cast<int32_t>(bytes), rate, static_cast<int32_t>(channels));
    ApplyVolume(samples, frames * channels);
    Output(samples, frames, endPts);
    if (m_reportsPosition && !m_context.stop) {
        // The device's clock jitters by a callback's length; what is reported only moves on.
        m_reportedPts = std::max(m_reportedPts, m_context.clock.Now());
        m_context.currentPts = m_reportedPts;
        m_context.events->Position(m_reportedPts);
    }
}

void AudioPipeline::ApplyVolume(int16_t *samples, size_t count) const
{
    // The volume is held to 0 to 128, so scaling can't overflow a sample: at 64, a sample of 10000
    // becomes 5000.
    const int volume = m_context.muted ? 0 : std::clamp(m_context.volume.load(), 0, FullVolume);
    if (volume == FullVolume)
        return;
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(samples[i] * volume / FullVolume);
}

void AudioPipeline::Output(int16_t *samples, size_t frames, int64_t endPts)
{
    const auto channels = static_cast<size_t>(m_output.Channels());
    const double speed = m_context.speed;
    // A speed of zero or less counts as normal. A tempo of 0 marks the stretcher as idle, so its
    // rate and channels are set again at its next use.
    if (speed <= 0 || speed == 1.0) {
        if (m_stretchTempo != 0) {
            m_stretch.clear();
            m_stretchTempo = 0;
        }
        m_output.Push(samples, frames * channels * sizeof(int16_t), endPts, m_serial, m_context.stop);
        return;
    }
    if (m_stretchTempo == 0) {
        m_stretch.setSampleRate(static_cast<unsigned>(m_output.Rate()));
        m_stretch.setChannels(static_cast<unsigned>(channels));
    }
    if (m_stretchTempo != speed) {
        m_stretch.setTempo(speed);
        m_stretchTempo = speed;
    }
    m_stretchBuffer.resize(frames * channels);
    // Scales the samples to floats from -1 to just under 1, which DrainStretch undoes.
    for (size_t i = 0; i < frames * channels; ++i)
        m_stretchBuffer[i] = static_cast<float>(samples[i]) / 32768.0f;
    m_stretch.putSamples(m_stretchBuffer.data(), static_cast<unsigned>(frames));
    DrainStretch(endPts);
}

void AudioPipeline::DrainStretch(int64_t endPts)
{
    if (m_stretchTempo == 0)
        return;
    const auto channels = static_cast<size_t>(m_output.Channels());
    m_stretchBuffer.resize(StretchChunkFrames * channels);
    std::vector<int16_t> stretched(StretchChunkFrames * channels);
    for (;;) {
        // Fetches until nothing is ready; what the stretcher still holds comes out with later
        // input or the flush at the end.
        const unsigned got = m_stretch.receiveSamples(m_stretchBuffer.data(), StretchChunkFrames);
        if (got == 0 || m_context.stop)
            return;
        // Stretching can overshoot the range, and even 1.0 would give 32768, one more than a
        // 16-bit sample can hold, hence the clamp before the cast.
        for (size_t i = 0; i < got * channels; ++i)
            stretched[i] = static_cast<int16_t>(std::clamp(m_stretchBuffer[i] * 32768.0f, -32768.0f, 32767.0f));
        m_output.Push(stretched.data(), got * channels * sizeof(int16_t), endPts, m_serial, m_context.stop);
    }
}

} // namespace arkelo::mediapack
