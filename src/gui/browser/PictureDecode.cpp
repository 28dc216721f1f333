#include "PictureDecode.h"

#include "PictureLoader.h"
#include "core/archive/ArchiveIo.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace arkelo {

PictureDecode::PictureDecode(Picture picture, QObject *parent)
    : QObject(parent)
    , m_picture(picture)
{
}

void PictureDecode::start(const QString &archiveFileName, const QString &password, const TFileInfo &info)
{
    const quint64 request = ++*m_latest;
    auto *watcher = new QFutureWatcher<BitmapRead>(this);
    m_current = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher != m_current)
            return;
        m_current = nullptr;
        Q_EMIT finished(watcher->result());
    });
    // The read works on copies, since the archive may be closed before it ends; the password
    // is one of its own, which it wipes, so that closing never leaves a shared one unwiped.
    watcher->setFuture(QtConcurrent::run([archiveFileName, key = QString(password.constData(), password.size()), info,
                                          picture = m_picture, latest = m_latest, request]() mutable {
        // Holding an arrow key through a folder queues a read per item; only the last is
        // still wanted when its turn comes.
        BitmapRead read;
        if (latest->load() == request)
            read = picture == Picture::Photo ? DecryptToBitmap(archiveFileName, key, info)
                                             : BitmapRead{ReadPreviewPicture(archiveFileName, key, info), {}};
        archive_detail::WipeUnsharedString(key);
        // The layout the windows paint from, made here rather than on their thread.
        read.bitmap.convertTo(read.bitmap.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        return read;
    }));
}

void PictureDecode::cancel()
{
    ++*m_latest;
    m_current = nullptr;
}

} // namespace arkelo
