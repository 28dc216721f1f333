/*
 * Turns a QImage into HEIF or WebP bytes by handing its pixels to the C libraries. The HEIF path
 * copies the rows into a libheif image, encodes that into a context and has the context written
 * out through appendTo. The WebP path encodes in one call and, when an orientation is asked for,
 * wraps the result in a mux together with an EXIF chunk. Both return an empty array when a library
 * call they check fails, so look for that before using the bytes.
 */
#include "ModernPictureFixtures.h"

#include "PictureFixtures.h"

#include <libheif/heif.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>
#include <memory>

namespace arkelo::test {

namespace {

// libheif's write callback: userdata is the address of the QByteArray that EncodedHeif passes to
// heif_context_write. It appends, so output that comes in several calls stays whole and in order.
heif_error appendTo(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

QByteArray EncodedHeif(const QImage &image, HeifCodec codec, int orientation)
{
    heif_init(nullptr);
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    heif_encoder *rawEncoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), codec == HeifCodec::Hevc ? heif_compression_HEVC : heif_compression_AV1,
                                            &rawEncoder)
            .code
        != heif_error_Ok)
        return {};
    // Taken over only after the error check; from here each early return releases the encoder, and
    // does so before the context declared above it.
    const std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> encoder(rawEncoder, heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder.get(), 90);
    if (codec == HeifCodec::Av1)
        heif_encoder_set_parameter(encoder.get(), "speed", "9");

    const bool alpha = image.hasAlphaChannel();
    const QImage rgb = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    heif_image *rawPicture = nullptr;
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, &rawPicture)
            .code
        != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> picture(rawPicture, heif_image_release);
    heif_image_add_plane(picture.get(), heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t *plane = heif_image_get_plane(picture.get(), heif_channel_interleaved, &stride);
    const size_t rowBytes = size_t(rgb.width()) * (alpha ? 4 : 3);
    // Row by row, because the two sides may pad their rows differently: a 5-pixel RGB888 row is 15
    // bytes of colour but takes 16 in a QImage.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), rowBytes);

    const std::unique_ptr<heif_encoding_options, decltype(&heif_encoding_options_free)> options(heif_encoding_options_alloc(),
                                                                                                heif_encoding_options_free);
    // The values of heif_orientation are the EXIF numbers 1 to 8, so a cast is enough.
    options->image_orientation = static_cast<heif_orientation>(orientation);
    if (heif_context_encode_image(context.get(), picture.get(), encoder.get(), options.get(), nullptr).code != heif_error_Ok)
        return {};
    QByteArray bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    writer.write = appendTo;
    if (heif_context_write(context.get(), &writer, &bytes).code != heif_error_Ok)
        return {};
    return bytes;
}

QByteArray EncodedWebp(const QImage &image, bool lossless, int orientation)
{
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    uint8_t *encoded = nullptr;
    const size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.constBits(), rgba.width(), rgba.height(), int(rgba.bytesPerLine()), &encoded)
                                 : WebPEncodeRGBA(rgba.constBits(), rgba.width(), rgba.height(), int(rgba.bytesPerLine()), 90, &encoded);
    // A failed encode reports size 0, which gives an empty array here and returns just below.
    QByteArray bytes(reinterpret_cast<const char *>(encoded), qsizetype(size));
    WebPFree(encoded);
    if (orientation == 0 || bytes.isEmpty())
        return bytes;

    const std::unique_ptr<WebPMux, decltype(&WebPMuxDelete)> mux(WebPMuxNew(), WebPMuxDelete);
    const WebPData picture{reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
    const QByteArray exif = ExifWithOrientation(orientation, false);
    const WebPData exifData{reinterpret_cast<const uint8_t *>(exif.constData()), size_t(exif.size())};
    WebPData assembled{};
    // The 1 makes the mux copy the data it is given.
    if (WebPMuxSetImage(mux.get(), &picture, 1) != WEBP_MUX_OK || WebPMuxSetChunk(mux.get(), "EXIF", &exifData, 1) != WEBP_MUX_OK
        || WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
        return {};
    // Copied before WebPDataClear frees the assembled file.
    QByteArray withExif(reinterpret_cast<const char *>(assembled.bytes), qsizetype(assembled.size));
    WebPDataClear(&assembled);
    return withExif;
}

} // namespace arkelo::test
