#include "FFDecoder.h"

#include "LoadedPack.h"
#include "MediaPack.h"

#include <QFile>

namespace arkelo {

namespace media_detail {

// Owns the pack's decoder object and gives it back to the pack.
class DecoderHandle {
public:
    explicit DecoderHandle(mediapack::ProbeDecoder *decoder) : m_decoder(decoder) {}
    ~DecoderHandle() { m_decoder->Release(); }
    DecoderHandle(const DecoderHandle &) = delete;
    DecoderHandle &operator=(const DecoderHandle &) = delete;

    mediapack::ProbeDecoder &operator*() const { return *m_decoder; }
    mediapack::ProbeDecoder *operator->() const { return m_decoder; }

private:
    mediapack::ProbeDecoder *m_decoder;
};

} // namespace media_detail

TFFDecoder::TFFDecoder() = default;
TFFDecoder::~TFFDecoder() = default;

bool TFFDecoder::AVLibLoaded()
{
    return MediaPackLoaded();
}

bool TFFDecoder::LoadAVLib(const QString &folder)
{
    return LoadMediaPack(folder);
}

bool TFFDecoder::LoadFile(const QString &fileName)
{
    if (!m_handle) {
        const mediapack::PackTable *table = media_detail::LoadedPackTable();
        mediapack::ProbeDecoder *decoder = table ? table->createProbeDecoder() : nullptr;
        if (!decoder)
            return false;
        m_handle = std::make_unique<media_detail::DecoderHandle>(decoder);
    }
    return (*m_handle)->Open(QFile::encodeName(fileName).constData());
}

MediaStreamInfo TFFDecoder::FileStreamInfo() const
{
    MediaStreamInfo info;
    if (m_handle)
        info.Duration = (*m_handle)->Duration();
    return info;
}

int TFFDecoder::VideoStreamCount() const
{
    return m_handle ? (*m_handle)->PictureStreamCount() : 0;
}

bool TFFDecoder::Decode(int streamIndex)
{
    return m_handle && (*m_handle)->DecodeNext(streamIndex == -1 ? 0 : streamIndex);
}

bool TFFDecoder::CopyToBitmap(QImage &bitmap) const
{
    mediapack::PackFrame frame;
    if (!m_handle || !(*m_handle)->CurrentFrame(frame))
        return false;
    // The pack's pixels live until its next call: the image gets its own copy.
    const QImage view(frame.pixels, frame.width, frame.height, frame.stride, QImage::Format_RGB32);
    QImage copy = view.copy();
    if (copy.isNull())
        return false;
    bitmap = std::move(copy);
    return true;
}

void TFFDecoder::CloseFile()
{
    if (m_handle)
        (*m_handle)->Close();
}

} // namespace arkelo
