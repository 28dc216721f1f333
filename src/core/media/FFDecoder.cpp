/*
 * Opens media files and fetches pictures through the probe decoder that the loaded media pack
 * supplies. LoadFile creates the decoder at first need and reuses it for later files; without one,
 * the other calls do nothing or give an empty answer. Decode makes a frame current, and
 * CopyToBitmap then takes it out.
 */
#include "FFDecoder.h"

#include "LoadedPack.h"
#include "MediaPack.h"

#include <QFile>

namespace arkelo {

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

bool TFFDecoder::LoadFile(const QString &fileName, const std::atomic<bool> *cancel)
{
    // When the pack is not loaded the pointer stays null, so a later LoadFile tries again.
    if (!m_decoder) {
        const mediapack::PackTable *table = media_detail::LoadedPackTable();
        m_decoder.reset(table ? table->createProbeDecoder() : nullptr);
        if (!m_decoder)
            return false;
    }
    return m_decoder->Open(QFile::encodeName(fileName).constData(), cancel);
}

MediaStreamInfo TFFDecoder::FileStreamInfo() const
{
    MediaStreamInfo info;
    if (m_decoder)
        info.Duration = m_decoder->Duration();
    return info;
}

int TFFDecoder::VideoStreamCount() const
{
    return m_decoder ? m_decoder->PictureStreamCount() : 0;
}

bool TFFDecoder::Decode(int streamIndex)
{
    // -1 and 0 both mean the first picture stream.
    return m_decoder && m_decoder->DecodeNext(streamIndex == -1 ? 0 : streamIndex);
}

bool TFFDecoder::CopyToBitmap(QImage &bitmap) const
{
    mediapack::PackFrame frame;
    if (!m_decoder || !m_decoder->CurrentFrame(frame))
        return false;
    // The pack's pixels live until its next call: the image gets its own copy.
    const QImage view(frame.pixels, frame.width, frame.height, frame.stride, QImage::Format_RGB32);
    QImage copy = view.copy();
    // The caller's bitmap is replaced only once the copy exists; on failure it keeps its old
    // content.
    if (copy.isNull())
        return false;
    bitmap = std::move(copy);
    return true;
}

void TFFDecoder::CloseFile()
{
    if (m_decoder)
        m_decoder->Close();
}

} // namespace arkelo
