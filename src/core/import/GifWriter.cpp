/*
 * Encodes a QImage as a GIF in memory. The picture passes through WithBinaryAlpha(), then
 * Quantized(), which reduces it to palette indices, and WriteGif() sends those to giflib. giflib
 * hands its output to AppendToBuffer(), which collects it in the QByteArray that EncodeGif()
 * returns. A failure at any stage gives an empty array, never a partial file.
 */
#include "GifWriter.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <memory>
#include <optional>
#include <vector>

namespace arkelo {

namespace {

// One deleter with an overload for each library type, so that Owned<T> frees each object with the
// function that belongs to it.
struct LibraryDeleter {
    void operator()(liq_attr *attr) const { liq_attr_destroy(attr); }
    void operator()(liq_image *image) const { liq_image_destroy(image); }
    void operator()(liq_result *result) const { liq_result_destroy(result); }
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

template <typename T>
using Owned = std::unique_ptr<T, LibraryDeleter>;

struct IndexedPicture {
    std::vector<unsigned char> indices;  // one a pixel, row after row
    liq_palette palette;
};

// GIF transparency is all or nothing: alpha goes to 0 or 255 before the colours are chosen,
// so that the transparent pixels gather in one palette entry.
QImage WithBinaryAlpha(const QImage &image)
{
    // RGBA8888 fixes the order of the bytes in memory whatever the machine's endianness, so byte 3
    // is alpha below, and it is the layout libimagequant takes.
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (!image.hasAlphaChannel())
        return rgba;
    for (int y = 0; y < rgba.height(); ++y) {
        auto *pixel = reinterpret_cast<quint32 *>(rgba.scanLine(y));
        for (int x = 0; x < rgba.width(); ++x) {
            auto *bytes = reinterpret_cast<unsigned char *>(pixel + x);
            // Alpha 127 becomes 0 and 128 becomes 255. Clearing the whole pixel also drops the
            // hidden colour, which would otherwise leave transparent pixels that differ from each
            // other.
            if (bytes[3] < 128)
                pixel[x] = 0;
            else
                bytes[3] = 255;
        }
    }
    return rgba;
}

// Takes the image by value because the row pointers lead into its pixels: it has to stay alive and
// unchanged until the remapping is done. The owned objects are released in reverse order, the
// result before the image and the attributes.
std::optional<IndexedPicture> Quantized(QImage rgba)
{
    const Owned<liq_attr> attr(liq_attr_create());
    if (!attr)
        return {};
    std::vector<void *> rows(rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        rows[y] = rgba.scanLine(y);
    // The last argument is the gamma; 0 stands for the library's default, sRGB.
    const Owned<liq_image> input(liq_image_create_rgba_rows(attr.get(), rows.data(), rgba.width(), rgba.height(), 0));
    liq_result *result = nullptr;
    if (!input || liq_image_quantize(input.get(), attr.get(), &result) != LIQ_OK)
        return {};
    const Owned<liq_result> quantization(result);
    IndexedPicture picture;
    picture.indices.resize(std::size_t(rgba.width()) * std::size_t(rgba.height()));
    if (liq_write_remapped_image(quantization.get(), input.get(), picture.indices.data(), picture.indices.size())
        != LIQ_OK)
        return {};
    // Read after the remapping, which may still adjust the palette. The palette belongs to the
    // result, so it is copied before the result is freed.
    picture.palette = *liq_get_palette(quantization.get());
    return picture;
}

// The first palette entry less than half opaque, or NO_TRANSPARENT_COLOR for an opaque picture,
// which then gets no transparency extension.
int TransparentIndex(const liq_palette &palette)
{
    for (unsigned int i = 0; i < palette.count; ++i) {
        if (palette.entries[i].a < 128)
            return int(i);
    }
    return NO_TRANSPARENT_COLOR;
}

// The write callback given to EGifOpen(), with the target array in UserData. giflib takes a return
// value other than the requested length as a failed write.
int AppendToBuffer(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// Writes the blocks in the order the format demands: screen descriptor with the global colour
// table, graphics control extension, image descriptor, then the rows. Closing the file is left to
// the caller, on failure too.
bool WriteGif(GifFileType *gif, const IndexedPicture &picture, int width, int height)
{
    // A GIF colour table has a power-of-two size; the entries past the palette stay black.
    const int tableSize = 1 << GifBitSize(int(picture.palette.count));
    // For 200 colours GifBitSize() gives 8 and the table has 256 entries; for 5 colours it gives 3
    // and the table has 8.
    const Owned<ColorMapObject> colours(GifMakeMapObject(tableSize, nullptr));
    if (!colours)
        return false;
    for (unsigned int i = 0; i < picture.palette.count; ++i)
        colours->Colors[i] = {picture.palette.entries[i].r, picture.palette.entries[i].g, picture.palette.entries[i].b};

    // The transparency extension exists only in GIF89a, and the version has to be chosen before
    // the screen descriptor, since the file signature is written with it.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, colours->BitsPerPixel, 0, colours.get()) == GIF_ERROR)
        return false;
    const int transparent = TransparentIndex(picture.palette);
    if (transparent != NO_TRANSPARENT_COLOR) {
        // The extension applies to the image that follows it, so it has to come before the image
        // descriptor.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, transparent};
        GifByteType extension[4];
        const auto length = int(EGifGCBToExtension(&control, extension));
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, extension) == GIF_ERROR)
            return false;
    }
    if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR)
        return false;
    // giflib's line writer takes a non-const pointer. The indices have no padding between rows, so
    // the next row starts `width` bytes on.
    auto *row = const_cast<GifPixelType *>(picture.indices.data());
    for (int y = 0; y < height; ++y, row += width) {
        if (EGifPutLine(gif, row, width) == GIF_ERROR)
            return false;
    }
    return true;
}

} // namespace

QByteArray EncodeGif(const QImage &image)
{
    if (image.isNull())
        return {};
    const std::optional<IndexedPicture> picture = Quantized(WithBinaryAlpha(image));
    if (!picture)
        return {};
    QByteArray bytes;
    int error = 0;
    // giflib keeps the address of `bytes` and writes through it until it is closed, so the array
    // is declared first and stays in place.
    GifFileType *gif = EGifOpen(&bytes, AppendToBuffer, &error);
    if (!gif)
        return {};
    const bool written = WriteGif(gif, *picture, image.width(), image.height());
    // Closing writes the trailer and frees the writer, also after a failed write.
    if (EGifCloseFile(gif, &error) == GIF_ERROR || !written)
        return {};
    return bytes;
}

} // namespace arkelo
