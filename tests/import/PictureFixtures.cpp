/*
 * Makes test pictures, changes encoded files and measures what comes back. Quadrants and Texture
 * draw, Encoded and Decoded go through Qt's image writers and readers in memory, and the EXIF and
 * JPEG size helpers build or patch the file bytes directly. QuadrantColours and Difference boil a
 * decoded picture down to a short string or two numbers that a test can compare. No state is kept
 * between calls.
 */
#include "PictureFixtures.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <cmath>
#include <algorithm>
#include <cstdlib>

namespace arkelo::test {

QImage Quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    // The right and bottom quarters take the odd pixel: a width of 5 splits into 2 and 3. Together
    // the four must cover the whole picture, since a new QImage starts with undefined pixels.
    const int halfW = width / 2;
    const int halfH = height / 2;
    painter.fillRect(0, 0, halfW, halfH, Qt::red);
    painter.fillRect(halfW, 0, width - halfW, halfH, Qt::green);
    painter.fillRect(0, halfH, halfW, height - halfH, Qt::blue);
    painter.fillRect(halfW, halfH, width - halfW, height - halfH, Qt::white);
    return image;
}

QImage Texture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width;
            const double v = double(y) / height;
            // The product of sine and cosine stays within -1 to 1, so the value stays within 0 to
            // 255.
            const int r = int(127.5 + 127.5 * std::sin(x / 23.0) * std::cos(y / 37.0));
            const int g = int(255 * u * v);
            // Blocks of 97 x 61 pixels in two levels: x = 96 in the top row gives 40, x = 97 gives
            // 215. Neither side is a multiple of 8, so the edges fall at changing places within
            // JPEG's 8 x 8 blocks.
            const int b = (x / 97 + y / 61) % 2 == 0 ? 40 : 215;
            line[x] = qRgb(r, g, b);
        }
    }
    return image;
}

QByteArray Encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A format Qt has no writer for leaves the array empty.
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.write(image);
    return bytes;
}

QImage Decoded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    return reader.read();
}

QByteArray ContentFormat(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader::imageFormat(&buffer);
}

QByteArray ExifWithOrientation(int orientation, bool bigEndian)
{
    // A TIFF header, one IFD with one SHORT entry (tag 0x0112), no next IFD.
    const char big[] = {'M', 'M', 0, 42, 0, 0, 0, 8,
                        0, 1,
                        0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, char(orientation), 0, 0,
                        0, 0, 0, 0};
    // The same fields with the bytes of each number reversed. The SHORT fills only the first two
    // of the four value bytes, so the orientation is the second byte in the big-endian block and
    // the first one here.
    const char little[] = {'I', 'I', 42, 0, 8, 0, 0, 0,
                           1, 0,
                           0x12, 0x01, 3, 0, 1, 0, 0, 0, char(orientation), 0, 0, 0,
                           0, 0, 0, 0};
    // The length 6 is needed because a plain C string would end at the first zero byte, after
    // "Exif".
    return QByteArray("Exif\0\0", 6) + (bigEndian ? QByteArray(big, sizeof big) : QByteArray(little, sizeof little));
}

QByteArray WithExifOrientation(const QByteArray &jpeg, int orientation)
{
    const QByteArray exif = ExifWithOrientation(orientation, true);
    QByteArray app1("\xff\xe1", 2);
    // The segment length counts its own two bytes but not the marker: 2 + 32 = 34, written high
    // byte first as 0x00 0x22.
    const int length = 2 + int(exif.size());
    app1 += char(length >> 8);
    app1 += char(length & 0xff);
    app1 += exif;
    // The first two bytes are the start-of-image marker, which has to stay in front.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

QByteArray WithClaimedJpegSize(QByteArray jpeg, int width, int height)
{
    // Needs a baseline JPEG, whose frame header starts with FF C0. Two length bytes and one
    // precision byte follow the marker, which puts the height at offset 5 and the width at 7, high
    // byte first: 20000 becomes 0x4E 0x20.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xff);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xff);
    return jpeg;
}

char QuadrantColourAt(const QImage &image, int x, int y)
{
    const QColor pixel = image.pixelColor(x, y);
    const struct {
        char name;
        QColor colour;
    } candidates[] = {{'R', Qt::red}, {'G', Qt::green}, {'B', Qt::blue}, {'W', Qt::white}};
    // Never returned: a distance is at most 3 * 255 = 765, so the first candidate already beats
    // the starting value. A red blurred by JPEG to (250, 8, 5) is 5 + 8 + 5 = 18 away from pure
    // red.
    char nearest = '?';
    int best = 1 << 30;
    for (const auto &candidate : candidates) {
        const int distance = std::abs(pixel.red() - candidate.colour.red())
                             + std::abs(pixel.green() - candidate.colour.green())
                             + std::abs(pixel.blue() - candidate.colour.blue());
        if (distance < best) {
            best = distance;
            nearest = candidate.name;
        }
    }
    return nearest;
}

std::string QuadrantColours(const QImage &image)
{
    const int left = image.width() / 4;
    const int right = image.width() * 3 / 4;
    const int top = image.height() / 4;
    const int bottom = image.height() * 3 / 4;
    return {QuadrantColourAt(image, left, top), QuadrantColourAt(image, right, top),
            QuadrantColourAt(image, left, bottom), QuadrantColourAt(image, right, bottom)};
}

// The second picture must be at least as large as the first, and the first must have pixels, or
// the mean divides by zero.
PixelDifference Difference(const QImage &a, const QImage &b)
{
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    PixelDifference difference;
    // 64 bits, as a 4000 x 3000 picture can add up to 9.18 billion, more than an int holds.
    qint64 total = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *lineA = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *lineB = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            for (int channel : {std::abs(qRed(lineA[x]) - qRed(lineB[x])), std::abs(qGreen(lineA[x]) - qGreen(lineB[x])),
                                std::abs(qBlue(lineA[x]) - qBlue(lineB[x]))}) {
                total += channel;
                difference.max = std::max(difference.max, channel);
            }
        }
    }
    difference.mean = double(total) / (3.0 * first.width() * first.height());
    return difference;
}

} // namespace arkelo::test
