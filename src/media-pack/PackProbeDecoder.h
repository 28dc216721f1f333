#pragma once

// The pack's ProbeDecoder: FFmpeg demuxing and decoding of one file, a frame at a time.

#include "Demuxer.h"
#include "FFmpeg.h"
#include "FrameConverter.h"
#include "core/media/MediaPackApi.h"

#include <vector>

namespace arkelo::mediapack {

class PackProbeDecoder final : public ProbeDecoder {
public:
    PackProbeDecoder() = default;
    PackProbeDecoder(const PackProbeDecoder &) = delete;
    PackProbeDecoder &operator=(const PackProbeDecoder &) = delete;

    bool Open(const char *path, const std::atomic<bool> *cancel) override;
    int64_t Duration() const override;
    int32_t PictureStreamCount() const override;
    bool DecodeNext(int32_t pictureStream) override;
    bool CurrentFrame(PackFrame &frame) override;
    void Close() override;
    void Release() override;

private:
    ~PackProbeDecoder() = default;

    bool Cancelled() const { return m_cancel && *m_cancel; }
    bool StartDecoder(int32_t pictureStream);
    // Hands the decoder its next input, or the end of input; false when there is none left
    // or the decoder refuses it.
    bool FeedDecoder();
    // Whether a packet the decoder found damaged may be passed over: a damaged frame costs
    // that frame, not the file's picture, but a file of nothing else is given up on.
    bool PassOverDamage(int error);

    const std::atomic<bool> *m_cancel = nullptr;
    std::unique_ptr<Demuxer> m_demuxer;
    std::vector<int> m_pictureStreams;  // stream indexes of the picture streams, in file order

    int32_t m_activePicture = -1;  // the picture stream m_codec decodes
    CodecContextPtr m_codec;
    bool m_coverSent = false;
    bool m_inputEnded = false;
    int m_damagedPackets = 0;

    PacketPtr m_packet;
    FramePtr m_frame;
    bool m_hasFrame = false;
    FrameConverter m_converter;
};

} // namespace arkelo::mediapack
