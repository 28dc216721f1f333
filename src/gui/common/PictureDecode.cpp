#include "PictureDecode.h"

#include "PictureLoader.h"
#include "core/archive/SecretText.h"

namespace arkelo {

PictureDecode::PictureDecode(Picture picture, QObject *parent)
    : QObject(parent)
    , m_picture(picture)
{
}

void PictureDecode::start(const QString &archiveFileName, const QString &password, const TFileInfo &info)
{
    // The read works on copies, since the archive may be closed before it ends; the password
    // is one of its own, which it wipes, so that closing never leaves a shared one unwiped.
    m_reads.start(
        [archiveFileName, key = QString(password.constData(), password.size()), info, picture = m_picture](auto stillWanted) mutable {
            BitmapRead read;
            if (stillWanted())
                read = picture == Picture::Photo ? DecryptToBitmap(archiveFileName, key, info)
                                                 : BitmapRead{ReadPreviewPicture(archiveFileName, key, info), {}};
            WipeUnsharedString(key);
            // The layout the windows paint from, made here rather than on their thread.
            read.bitmap.convertTo(read.bitmap.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            return read;
        },
        [this](BitmapRead &read) { Q_EMIT finished(read); });
}

} // namespace arkelo
