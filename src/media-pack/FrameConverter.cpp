#include "FrameConverter.h"

namespace arkelo::mediapack {

namespace {

constexpr int RowAlignment = 64;  // what swscale's vector paths want

} // namespace

FrameConverter::~FrameConverter()
{
    sws_freeContext(m_scaler);
}

bool FrameConverter::Convert(const AVFrame &frame, PackFrame &out)
{
    const int width = frame.width;
    const int height = frame.height;
    if (width <= 0 || height <= 0 || width > MaxFrameSide || height > MaxFrameSide
        || int64_t{width} * height > MaxFramePixels)
        return false;
    m_scaler = sws_getCachedContext(m_scaler, width, height, static_cast<AVPixelFormat>(frame.format), width, height,
                                    AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;

    const int stride = FFALIGN(width * 4, RowAlignment);
    m_pixels.reset(static_cast<uint8_t *>(av_malloc(static_cast<size_t>(stride) * static_cast<size_t>(height))));
    if (!m_pixels)
        return false;
    uint8_t *const rows[4] = {m_pixels.get(), nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    if (sws_scale(m_scaler, frame.data, frame.linesize, 0, height, rows, strides) != height)
        return false;

    // A picture with transparency (a PNG cover) keeps its colours; the alpha goes.
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(m_pixels.get() + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            row[x] |= 0xff000000u;
    }
    out = PackFrame{width, height, stride, m_pixels.get()};
    return true;
}

} // namespace arkelo::mediapack
