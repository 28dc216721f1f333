/*
 * Scales and converts a decoded frame in up to two steps. Convert first asks ScalePlanes for a
 * resized 4:2:0 copy, then turns that copy, or the frame itself when there is none, into 32-bit
 * RGB in a buffer the object keeps. Both scaler contexts, the scaled frame and the pixel buffer
 * stay from call to call and are rebuilt only when sizes or formats change, so one converter
 * serves one thread at a time.
 */
#include "FrameConverter.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace arkelo::mediapack {

namespace {

constexpr int RowAlignment = 64;  // what swscale's vector paths want

// The product is taken in 64 bits, so it cannot overflow before it is compared.
bool InBounds(int width, int height)
{
    return width > 0 && height > 0 && width <= MaxFrameSide && height <= MaxFrameSide
           && int64_t{width} * height <= MaxFramePixels;
}

bool HasAlpha(int format)
{
    const AVPixFmtDescriptor *descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    return descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_ALPHA);
}

} // namespace

FrameConverter::~FrameConverter()
{
    sws_freeContext(m_scaler);
    sws_freeContext(m_planeScaler);
}

const AVFrame *FrameConverter::ScalePlanes(const AVFrame &frame, int width, int height)
{
    // Null is no failure for Convert: it then scales and converts the original frame in one go.
    if (frame.format != AV_PIX_FMT_YUV420P || (width == frame.width && height == frame.height))
        return nullptr;
    if (!m_scaled || m_scaled->width != width || m_scaled->height != height) {
        m_scaled.reset(av_frame_alloc());
        if (!m_scaled)
            return nullptr;
        m_scaled->format = AV_PIX_FMT_YUV420P;
        m_scaled->width = width;
        m_scaled->height = height;
        if (av_frame_get_buffer(m_scaled.get(), RowAlignment) < 0) {
            m_scaled.reset();
            return nullptr;
        }
    }
    m_planeScaler = sws_getCachedContext(m_planeScaler, frame.width, frame.height, AV_PIX_FMT_YUV420P, width, height,
                                         AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_planeScaler
        || sws_scale(m_planeScaler, frame.data, frame.linesize, 0, frame.height, m_scaled->data, m_scaled->linesize)
               != height)
        return nullptr;
    return m_scaled.get();
}

bool FrameConverter::Convert(const AVFrame &frame, PackFrame &out, int width, int height)
{
    if (!InBounds(frame.width, frame.height))
        return false;
    // The default 0 x 0 lands here too and selects the frame's own size.
    if (!InBounds(width, height)) {
        width = frame.width;
        height = frame.height;
    }
    const AVFrame *scaled = ScalePlanes(frame, width, height);
    const AVFrame &source = scaled ? *scaled : frame;
    m_scaler = sws_getCachedContext(m_scaler, source.width, source.height, static_cast<AVPixelFormat>(source.format),
                                    width, height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return false;

    // One buffer for every frame of a size: fresh pages for each would cost the kernel more
    // than the conversion.
    const int stride = FFALIGN(width * 4, RowAlignment);
    // Rows are padded to 64 bytes: a width of 854 needs 3416 bytes and gets a stride of 3456.
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    if (bytes > m_capacity) {
        m_pixels.reset(static_cast<uint8_t *>(av_malloc(bytes)));
        // The buffer grows but does not shrink. After a failed allocation the capacity is 0, so
        // the next call tries again instead of writing through null.
        m_capacity = m_pixels ? bytes : 0;
        if (!m_pixels)
            return false;
    }
    uint8_t *const rows[4] = {m_pixels.get(), nullptr, nullptr, nullptr};
    const int strides[4] = {stride, 0, 0, 0};
    if (sws_scale(m_scaler, source.data, source.linesize, 0, source.height, rows, strides) != height)
        return false;

    // A picture with transparency (a PNG cover) keeps its colours; the alpha goes. Without
    // one, the conversion writes opaque pixels already.
    if (HasAlpha(frame.format)) {
        // RGB32 is one native-endian word per pixel with alpha in the top byte, so the OR makes it
        // opaque.
        for (int y = 0; y < height; ++y) {
            auto *row = reinterpret_cast<uint32_t *>(m_pixels.get() + static_cast<ptrdiff_t>(y) * stride);
            for (int x = 0; x < width; ++x)
                row[x] |= 0xff000000u;
        }
    }
    // The last two values keep the decoded size, which differs from the first two when the picture
    // was scaled.
    out = PackFrame{width, height, stride, m_pixels.get(), frame.width, frame.height};
    return true;
}

} // namespace arkelo::mediapack
