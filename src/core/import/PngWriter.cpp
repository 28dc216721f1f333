/*
 * Encodes an image as PNG bytes in memory, spending a little size to gain speed. EncodeFastPng
 * converts the image to one of two 8-bit layouts whose rows libpng can take as they are, then
 * lends those rows and an output array to writePng. libpng returns its output piece by piece
 * through appendBytes. A failure gives an empty array, never a partial one.
 */
#include "PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace arkelo {

namespace {

void appendBytes(png_structp png, png_bytep bytes, png_size_t count)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(bytes), static_cast<qsizetype>(count));
}

void flushNothing(png_structp) {}

// libpng reports errors by longjmp, so nothing here owns memory: the caller's buffer and
// picture outlive the jump.
bool writePng(const QImage &rows, bool alpha, QByteArray &out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 the first time; a libpng error in a later call comes back here with a
    // nonzero value, so this branch cleans up for those calls too.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width()), static_cast<png_uint_32>(rows.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Up stores each byte as its difference from the one above, so areas that repeat vertically
    // become runs of zeros, which Z_RLE finds cheaply.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (int y = 0; y < rows.height(); ++y)
        png_write_row(png, rows.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray EncodeFastPng(const QImage &image)
{
    if (image.isNull())
        return {};
    const bool alpha = image.hasAlphaChannel();
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QByteArray out;
    // A first guess that spares regrowth: 1920x1080 with alpha is 8,294,400 raw bytes, so
    // 4,147,200 are reserved.
    out.reserve(static_cast<qsizetype>(rows.sizeInBytes() / 2));
    if (!writePng(rows, alpha, out))
        return {};
    return out;
}

} // namespace arkelo
