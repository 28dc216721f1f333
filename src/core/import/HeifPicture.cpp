/*
 * Recognises, measures and decodes HEIF pictures held in memory. IsHeifPicture() looks only at the
 * first bytes, while HeifPictureSize() and DecodeHeif() both open the file through
 * primaryHandle(), which also sets the library up. Library objects are held by unique_ptr types,
 * so each early return releases them. Failures come back as an invalid size or a null image,
 * without the library's error text.
 */
#include "HeifPicture.h"

#include <libheif/heif.h>

#include <memory>
#include <mutex>

namespace arkelo {

namespace {

struct ContextDeleter {
    void operator()(heif_context *context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle *handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image *image) const { heif_image_release(image); }
};
using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<heif_image_handle, HandleDeleter>;

// The library's decoders are registered once per process.
void initLibrary()
{
    // call_once makes threads that arrive together wait until the first has finished the
    // registration.
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

// The primary picture's handle; the context must outlive it. The bytes are read in place.
Handle primaryHandle(const QByteArray &bytes, Context &context)
{
    initLibrary();
    // The context is handed out through the parameter because the handle depends on it. Callers
    // declare the context before the handle, so the handle is released first; `bytes` must outlive
    // both.
    context.reset(heif_context_alloc());
    if (!context
        || heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr).code
            != heif_error_Ok)
        return {};
    heif_image_handle *handle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &handle).code != heif_error_Ok)
        return {};
    return Handle(handle);
}

} // namespace

bool IsHeifPicture(const QByteArray &bytes)
{
    // The file type box stands at the start, so 64 bytes are enough to look at, and the limit
    // keeps the size within int. Only a definite yes counts: an unsupported or uncertain type
    // gives false.
    const heif_filetype_result type =
        heif_check_filetype(reinterpret_cast<const uint8_t *>(bytes.constData()), int(std::min<qsizetype>(bytes.size(), 64)));
    return type == heif_filetype_yes_supported;
}

QSize HeifPictureSize(const QByteArray &bytes)
{
    // Only the file's structure is read for the size; no pixels are decoded.
    Context context;
    const Handle handle = primaryHandle(bytes, context);
    if (!handle)
        return {};
    return {heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get())};
}

QImage DecodeHeif(const QByteArray &bytes, qint64 maxPixels)
{
    Context context;
    const Handle handle = primaryHandle(bytes, context);
    if (!handle)
        return {};
    const QSize size(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()));
    // Checked before decoding, so an oversized picture costs no pixel memory. The product is taken
    // in 64 bits because 50000 x 50000 already exceeds int.
    if (size.isEmpty() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    // This one flag chooses the decoded layout, the view's format and the final format, which have
    // to agree: four bytes a pixel with alpha, three without.
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image *decoded = nullptr;
    if (heif_decode_image(handle.get(), &decoded, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code
        != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_image, ImageDeleter> image(decoded);
    int stride = 0;
    // Rows may be padded, so the view needs the library's stride and not width times bytes per
    // pixel.
    const uint8_t *pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (!pixels || width <= 0 || height <= 0)
        return {};
    // A view of the library's pixels, converted into memory of our own before it is released.
    const QImage view(pixels, width, height, stride, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    return view.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

} // namespace arkelo
