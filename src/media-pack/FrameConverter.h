#pragma once

// Turns decoded frames into the pixels a PackFrame carries, at the frame's own size.

#include "FFmpeg.h"
#include "core/media/MediaPackApi.h"

namespace arkelo::mediapack {

class FrameConverter {
public:
    FrameConverter() = default;
    ~FrameConverter();
    FrameConverter(const FrameConverter &) = delete;
    FrameConverter &operator=(const FrameConverter &) = delete;

    // False when the frame's size is out of bounds or its pixel format cannot be converted.
    // `out` points into this object until the next call.
    bool Convert(const AVFrame &frame, PackFrame &out);

private:
    SwsContext *m_scaler = nullptr;
    std::unique_ptr<uint8_t, AvFree> m_pixels;
};

} // namespace arkelo::mediapack
