/*
 * Finds the orientation entry of an EXIF block and turns it into the transformation Qt would
 * report. ExifOrientation() settles where the TIFF header starts and which byte order it uses,
 * then walks the first directory through a TiffReader, which checks the bounds of each read. A
 * number found there goes through FromTag(). Damaged input ends in TransformationNone, so callers
 * get no separate error.
 */
#include "ExifOrientation.h"

#include <cstdint>

namespace arkelo {

namespace {

constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t ShortType = 3;

// Keeps a reference to the byte array, not a copy, so the array must outlive the reader.
class TiffReader {
public:
    TiffReader(const QByteArray &bytes, qsizetype start, bool bigEndian)
        : m_bytes(bytes), m_start(start), m_bigEndian(bigEndian) {}

    // Offsets count from the TIFF header; false when the value lies past the end.
    bool read16(qsizetype offset, uint16_t &value) const
    {
        if (offset < 0 || m_start + offset + 2 > m_bytes.size())
            return false;
        const auto *p = reinterpret_cast<const uint8_t *>(m_bytes.constData() + m_start + offset);
        value = m_bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
        return true;
    }
    bool read32(qsizetype offset, uint32_t &value) const
    {
        uint16_t first = 0;
        uint16_t second = 0;
        if (!read16(offset, first) || !read16(offset + 2, second))
            return false;
        // The halves are already in byte order, only their places differ: 00 00 00 08 big-endian
        // gives 0 and 8, 08 00 00 00 little-endian gives 8 and 0, and both make 8.
        value = m_bigEndian ? uint32_t(first) << 16 | second : uint32_t(second) << 16 | first;
        return true;
    }

private:
    const QByteArray &m_bytes;
    const qsizetype m_start;
    const bool m_bigEndian;
};

QImageIOHandler::Transformations FromTag(uint16_t value)
{
    using T = QImageIOHandler::Transformation;
    switch (value) {
    case 2: return T::TransformationMirror;
    case 3: return T::TransformationRotate180;
    case 4: return T::TransformationFlip;
    case 5: return T::TransformationFlipAndRotate90;
    case 6: return T::TransformationRotate90;
    case 7: return T::TransformationMirrorAndRotate90;
    case 8: return T::TransformationRotate270;
    default: return T::TransformationNone;
    }
}

} // namespace

QImageIOHandler::Transformations ExifOrientation(const QByteArray &exif)
{
    // Offsets inside the block count from the TIFF header, so the six-byte mark has to be skipped
    // here and not in each read.
    const qsizetype start = exif.startsWith(QByteArrayLiteral("Exif\0\0")) ? 6 : 0;
    const QByteArray order = exif.mid(start, 4);
    const bool bigEndian = order == QByteArrayLiteral("MM\0*");
    // mid() returns fewer than four bytes for a short block, which then matches neither order.
    if (!bigEndian && order != QByteArrayLiteral("II*\0"))
        return QImageIOHandler::TransformationNone;
    const TiffReader tiff(exif, start, bigEndian);
    uint32_t directory = 0;
    uint16_t entries = 0;
    if (!tiff.read32(4, directory) || directory > uint32_t(exif.size()) || !tiff.read16(directory, entries))
        return QImageIOHandler::TransformationNone;
    for (uint16_t i = 0; i < entries; ++i) {
        // The directory is a 16-bit count followed by 12-byte entries: with the directory at 8,
        // entry 1 starts at 8 + 2 + 12 = 22 and its value at 30.
        const qsizetype entry = qsizetype(directory) + 2 + 12 * qsizetype(i);
        uint16_t tag = 0;
        uint16_t type = 0;
        uint16_t value = 0;
        // The entry count comes from the file and may promise more than is there; the first entry
        // that cannot be read ends the search.
        if (!tiff.read16(entry, tag) || !tiff.read16(entry + 2, type) || !tiff.read16(entry + 8, value))
            break;
        if (tag == OrientationTag)
            return type == ShortType ? FromTag(value) : QImageIOHandler::TransformationNone;
    }
    return QImageIOHandler::TransformationNone;
}

} // namespace arkelo
