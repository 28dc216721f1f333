#pragma once

// Turns decoded frames into the pixels a PackFrame carries, at the size they are shown at, so
// that nothing after it converts or scales them again. A 4:2:0 frame is scaled in its planes
// first and converted at the new size: swscale's vector code covers both steps, while its
// scaling conversion to RGB runs plain C at more than twice the cost.

#include "FFmpeg.h"
#include "core/media/MediaPackApi.h"

namespace arkelo::mediapack {

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter &) = delete;
    FrameConverter &operator=(const FrameConverter &) = delete;

    // At `width` x `height`, or at the frame's own size when either is 0 or the size is out of
    // bounds. False when the frame's size is out of bounds or its pixel format cannot be
    // converted. `out` points into this object until the next call.
    bool Convert(const AVFrame &frame, PackFrame &out, int width = 0, int height = 0);

private:
    // Scales a 4:2:0 frame into m_scaled, in its own format, or returns null.
    const AVFrame *ScalePlanes(const AVFrame &frame, int width, int height);

    SwsContext *m_scaler = nullptr;
    SwsContext *m_planeScaler = nullptr;
    FramePtr m_scaled;
    std::unique_ptr<uint8_t, AvFree> m_pixels;
    size_t m_capacity = 0;
};

} // namespace arkelo::mediapack
