#pragma once

// The audio thread: decodes the chosen audio stream, resamples it to the device's signed
// 16-bit interleaved form, hands each block to the hook, applies volume and mute, stretches
// it to the playback speed with its pitch kept, and queues it for the device.

#include "AudioOutput.h"
#include "FFmpeg.h"
#include "PacketQueue.h"
#include "PlaybackContext.h"

extern "C" {
#include <libswresample/swresample.h>
}

#include <SoundTouch.h>

#include <atomic>
#include <thread>
#include <vector>

namespace arkelo::mediapack {

class AudioPipeline {
public:
    // `stream` is what the demuxer routes to `packets`; a change of it takes effect at the
    // next Flush, which the demuxer queues with it.
    AudioPipeline(PlaybackContext &context, PacketQueue &packets, AudioOutput &output, AVFormatContext &format,
                  const std::atomic<int> &stream, bool reportsPosition);
    ~AudioPipeline();
    AudioPipeline(const AudioPipeline &) = delete;
    AudioPipeline &operator=(const AudioPipeline &) = delete;

    // False when the stream has no decoder.
    bool Start();
    void Join();

private:
    bool OpenDecoder(int stream);
    void Run();
    void ReceiveFrames();
    void Play(const AVFrame &frame);
    bool Resample(const AVFrame &frame);
    void ApplyVolume(int16_t *samples, size_t count) const;
    void Output(int16_t *samples, size_t frames, int64_t endPts);
    void DrainStretch(int64_t endPts);

    PlaybackContext &m_context;
    PacketQueue &m_packets;
    AudioOutput &m_output;
    AVFormatContext &m_format;
    const std::atomic<int> &m_wantedStream;
    const bool m_reportsPosition;

    int m_stream = -1;
    CodecContextPtr m_codec;
    FramePtr m_frame;
    SwrContext *m_resampler = nullptr;
    std::vector<int16_t> m_samples;
    size_t m_sampleFrames = 0;

    soundtouch::SoundTouch m_stretch;
    double m_stretchTempo = 0;  // 0 while the stretcher is idle
    std::vector<float> m_stretchBuffer;

    uint64_t m_serial;
    int64_t m_seekTarget = AV_NOPTS_VALUE;
    int64_t m_nextPts = 0;
    int64_t m_reportedPts = INT64_MIN;
    std::thread m_thread;
};

} // namespace arkelo::mediapack
