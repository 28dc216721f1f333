#include "PhotoDecode.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace arkelo {

PhotoDecode::PhotoDecode(QObject *parent)
    : QObject(parent)
{
}

void PhotoDecode::start(const QString &archiveFileName, const QString &password, const TFileInfo &info)
{
    auto *watcher = new QFutureWatcher<BitmapRead>(this);
    m_current = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher != m_current)
            return;
        m_current = nullptr;
        Q_EMIT finished(watcher->result());
    });
    // The read works on copies: the archive may be closed before it ends.
    watcher->setFuture(QtConcurrent::run([archiveFileName, password, info] {
        BitmapRead read = DecryptToBitmap(archiveFileName, password, info);
        // The layout the windows paint from, made here rather than on their thread.
        read.bitmap.convertTo(read.bitmap.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        return read;
    }));
}

void PhotoDecode::cancel()
{
    m_current = nullptr;
}

} // namespace arkelo
