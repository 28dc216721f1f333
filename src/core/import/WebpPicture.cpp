/*
 * Reads WebP pictures from bytes in memory, for their size or their pixels. WebpFile parses the
 * container and gives the canvas, the EXIF orientation and the first frame's bitstream;
 * WebpPictureSize needs only the first two, while DecodeWebp passes the bitstream to libwebp's
 * plain decoder and turns the result. Check valid() before the other WebpFile methods, and keep
 * the caller's bytes alive throughout, as nothing here copies the file.
 */
#include "WebpPicture.h"

#include "ExifOrientation.h"
#include "ImageOrientation.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

namespace arkelo {

namespace {

struct DemuxDeleter {
    void operator()(WebPDemuxer *demuxer) const { WebPDemuxDelete(demuxer); }
};

// The file's chunks, read in place: the bytes must outlive it.
class WebpFile {
public:
    explicit WebpFile(const QByteArray &bytes)
    {
        const WebPData data{reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())};
        m_demuxer.reset(WebPDemux(&data));
    }

    bool valid() const { return m_demuxer != nullptr; }
    QSize canvas() const
    {
        return {int(WebPDemuxGetI(m_demuxer.get(), WEBP_FF_CANVAS_WIDTH)), int(WebPDemuxGetI(m_demuxer.get(), WEBP_FF_CANVAS_HEIGHT))};
    }
    QImageIOHandler::Transformations orientation() const
    {
        if (!(WebPDemuxGetI(m_demuxer.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG))
            return QImageIOHandler::TransformationNone;
        WebPChunkIterator chunk;
        if (!WebPDemuxGetChunk(m_demuxer.get(), "EXIF", 1, &chunk))
            return QImageIOHandler::TransformationNone;
        // A deep copy, so the chunk iterator can be released before the orientation is parsed.
        const QByteArray exif(reinterpret_cast<const char *>(chunk.chunk.bytes), qsizetype(chunk.chunk.size));
        WebPDemuxReleaseChunkIterator(&chunk);
        return ExifOrientation(exif);
    }
    // The first frame's bitstream; what the frame decoder reads.
    QByteArray firstFrame() const
    {
        WebPIterator frame;
        if (!WebPDemuxGetFrame(m_demuxer.get(), 1, &frame))
            return {};
        // fromRawData copies nothing: the array points into the file's own bytes, so it survives
        // the iterator's release but not those bytes.
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(frame.fragment.bytes),
                                                   qsizetype(frame.fragment.size));
        WebPDemuxReleaseIterator(&frame);
        return bytes;
    }

private:
    std::unique_ptr<WebPDemuxer, DemuxDeleter> m_demuxer;
};

} // namespace

bool IsWebpPicture(const QByteArray &bytes)
{
    // Bytes 4 to 7 hold the RIFF size, so the second tag starts at 8. Input that is too short
    // gives a shorter mid() and fails the comparison.
    return bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

QSize WebpPictureSize(const QByteArray &bytes)
{
    const WebpFile file(bytes);
    if (!file.valid())
        return {};
    return OrientedSize(file.canvas(), file.orientation());
}

QImage DecodeWebp(const QByteArray &bytes, qint64 maxPixels)
{
    const WebpFile file(bytes);
    if (!file.valid())
        return {};
    const QByteArray frame = file.firstFrame();
    WebPBitstreamFeatures features;
    // The size is checked from the bitstream header before pixels are allocated: 4000x3000 is
    // 12,000,000 pixels, refused at a limit of 10,000,000; a picture exactly at the limit passes.
    if (frame.isEmpty()
        || WebPGetFeatures(reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size()), &features) != VP8_STATUS_OK
        || features.width <= 0 || features.height <= 0 || qint64(features.width) * features.height > maxPixels)
        return {};
    // libwebp writes bytes in R, G, B, A order, which these formats match on any byte order; the
    // 32-bit format callers get is made after decoding.
    QImage image(features.width, features.height, features.has_alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull())
        return {};
    if (!WebPDecodeRGBAInto(reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size()), image.bits(),
                            size_t(image.sizeInBytes()), int(image.bytesPerLine())))
        return {};
    image.convertTo(features.has_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return Oriented(std::move(image), file.orientation());
}

} // namespace arkelo
