/*
 * Chooses how far a JPEG can be shrunk while decoding and decodes it through TurboJPEG straight
 * into a QImage. Both functions round sides up through ReducedSide, so the size one judges by is
 * the size the other allocates. A null image lets the caller fall back to a full decode.
 */
#include "JpegReducedDecode.h"

#include <turbojpeg.h>

#include <memory>

namespace arkelo {

namespace {

// Division rounded up, as TurboJPEG scales: a side of 1001 at 1/8 gives (1001 + 7) / 8 = 126.
int ReducedSide(int side, int denominator)
{
    return (side + denominator - 1) / denominator;
}

struct DecompressorDeleter {
    void operator()(void *handle) const { tjDestroy(handle); }
};

} // namespace

int JpegReductionFor(QSize size, QSize wanted)
{
    // The strongest reduction is tried first. For 4000 x 3000 with 1000 x 750 wanted, 8 gives 500
    // x 375, too small, and 4 gives exactly 1000 x 750, so 4 is returned.
    for (int denominator : {8, 4, 2}) {
        if (ReducedSide(size.width(), denominator) >= wanted.width()
            && ReducedSide(size.height(), denominator) >= wanted.height())
            return denominator;
    }
    return 1;
}

QImage DecodeJpegReduced(const QByteArray &bytes, int denominator)
{
    const std::unique_ptr<void, DecompressorDeleter> decompressor(tjInitDecompress());
    if (!decompressor)
        return {};
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(decompressor.get(), data, size, &width, &height, &subsampling, &colorspace) != 0
        || colorspace == TJCS_CMYK || colorspace == TJCS_YCCK)
        return {};
    // TurboJPEG derives the scale from the width and height it is given, so the image must have
    // exactly these rounded-up sides.
    QImage image(ReducedSide(width, denominator), ReducedSide(height, denominator), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // RGB32 is 0xffRRGGBB in native order; the A byte is written as 0xff.
    const int pixelFormat = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRA : TJPF_ARGB;
    // A truncated file only warns and its missing rows come out grey, as in the full decoder.
    if (tjDecompress2(decompressor.get(), data, size, image.bits(), image.width(), int(image.bytesPerLine()),
                      image.height(), pixelFormat, 0)
            != 0
        && tjGetErrorCode(decompressor.get()) != TJERR_WARNING)
        return {};
    return image;
}

} // namespace arkelo
