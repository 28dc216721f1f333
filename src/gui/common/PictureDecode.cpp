#include "PictureDecode.h"

#include "PictureLoader.h"

namespace arkelo {

PictureDecode::PictureDecode(Picture picture, QObject *parent)
    : QObject(parent)
    , m_picture(picture)
{
}

void PictureDecode::start(const ArchiveRef &archive, const TFileInfo &info)
{
    // The read works on copies, since the archive may be closed before it ends; the keys are
    // shared and go when the last read holding them ends.
    m_reads.start(
        [archive, info, picture = m_picture](auto stillWanted) {
            BitmapRead read;
            if (stillWanted())
                read = picture == Picture::Photo ? DecryptToBitmap(archive, info)
                                                 : BitmapRead{ReadPreviewPicture(archive, info), {}};
            // The layout the windows paint from, made here rather than on their thread.
            read.bitmap.convertTo(read.bitmap.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            return read;
        },
        [this](BitmapRead &read) { Q_EMIT finished(read); });
}

} // namespace arkelo
