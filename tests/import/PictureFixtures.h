#pragma once

// Pictures the import tests make and look at.

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <string>

namespace arkelo::test {

// Red, green, blue and white quarters, top-left to bottom-right: every orientation and
// mirroring puts a different colour in each corner.
QImage Quadrants(int width, int height);
// Smooth waves of several lengths with hard edges between them, close to what scaling and
// JPEG coding meet in a photo.
QImage Texture(int width, int height);

QByteArray Encoded(const QImage &image, const char *format);
// As stored, without EXIF orientation applied.
QImage Decoded(const QByteArray &bytes);
QByteArray ContentFormat(const QByteArray &bytes);

// An EXIF block ("Exif\0\0" and a TIFF header) that holds only the orientation tag.
QByteArray ExifWithOrientation(int orientation, bool bigEndian);
// The JPEG with an EXIF block that holds only the orientation tag (1 to 8).
QByteArray WithExifOrientation(const QByteArray &jpeg, int orientation);
// The JPEG with its frame header claiming another size; the coded data stays.
QByteArray WithClaimedJpegSize(QByteArray jpeg, int width, int height);

// Which of red, green, blue and white the pixel is nearest to, as a letter: "R", "G", "B", "W".
char QuadrantColourAt(const QImage &image, int x, int y);
// The colours at the centres of the four quarters, top-left to bottom-right.
std::string QuadrantColours(const QImage &image);

// Per-channel differences of two pictures of the same size (alpha ignored).
struct PixelDifference {
    double mean = 0;
    int max = 0;
};
PixelDifference Difference(const QImage &a, const QImage &b);

} // namespace arkelo::test
