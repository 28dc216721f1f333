#pragma once

// The video thread: decodes the picture stream's packets, drops what lies before a seek
// target, and hands each frame as RGB32 to the events when the clock reaches it, converted at
// the size the program shows it at. While it waits for the next frame, the one on screen comes
// again when that size changed.

#include "FFmpeg.h"
#include "FrameConverter.h"
#include "PacketQueue.h"
#include "PlaybackContext.h"

#include <thread>
#include <utility>

namespace arkelo::mediapack {

class VideoPipeline {
public:
    VideoPipeline(PlaybackContext &context, PacketQueue &packets, CodecContextPtr codec, const AVStream &stream);
    ~VideoPipeline() { Join(); }
    VideoPipeline(const VideoPipeline &) = delete;
    VideoPipeline &operator=(const VideoPipeline &) = delete;

    void Start();
    // Returns once the thread ended; the queue must be aborted first.
    void Join();

private:
    void Run();
    void ReceiveFrames();
    void Present(const AVFrame &frame);
    // Converts `frame` at the output size and hands it to the events; keeps it as the frame
    // on screen.
    bool Show(const AVFrame &frame, int64_t pts);
    // Waits for the clock to reach `pts`, or for a step while paused; false when the player
    // stops or seeks meanwhile.
    bool WaitFor(int64_t pts);

    PlaybackContext &m_context;
    PacketQueue &m_packets;
    CodecContextPtr m_codec;
    AVRational m_timeBase;
    int64_t m_frameDuration;  // microseconds, for frames without a time of their own
    FrameConverter m_converter;
    FramePtr m_frame;
    FramePtr m_shown;  // a reference to the frame on screen, none after a seek
    int64_t m_shownPts = 0;
    std::pair<int32_t, int32_t> m_shownSize;

    uint64_t m_serial;
    int64_t m_seekTarget = AV_NOPTS_VALUE;
    int64_t m_lastPts = AV_NOPTS_VALUE;
    std::thread m_thread;
};

} // namespace arkelo::mediapack
