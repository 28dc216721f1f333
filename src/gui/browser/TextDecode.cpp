/*
 * Decrypts a text item and builds its document on a pool thread, then delivers it on this object's
 * thread through a future watcher. Starting or cancelling raises a shared counter, so queued reads
 * can skip their work, and changes m_current, so outdated results are dropped.
 */
#include "TextDecode.h"

#include "ItemReaders.h"
#include "core/archive/ArchiveIo.h"

#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace arkelo {

TextDecode::TextDecode(QObject *parent)
    : QObject(parent)
{
}

void TextDecode::start(const QString &archiveFileName, const QString &password, const TFileInfo &info, const QFont &font)
{
    const quint64 request = ++*m_latest;
    auto *watcher = new QFutureWatcher<TextRead>(this);
    m_current = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (watcher != m_current)
            return;
        m_current = nullptr;
        // Moves the result out of the future, so the receiver can take the document; one left
        // behind is destroyed with `read`.
        TextRead read = watcher->future().takeResult();
        Q_EMIT finished(read);
    });
    // As for pictures: copies, and a password of the read's own that it wipes.
    watcher->setFuture(QtConcurrent::run([archiveFileName, key = QString(password.constData(), password.size()), info, font,
                                          owner = thread(), latest = m_latest, request]() mutable {
        TextRead read;
        // Tested once, before decrypting; a read past this point runs to its end.
        if (latest->load() == request) {
            QByteArray content;
            const ItemRead item = ReadItemContent(archiveFileName, key, info, content);
            if (!item.ok)
                read.warning = item.message;
            else if (!item.crcMatches)
                read.warning = QStringLiteral("解密文本文件CRC32检验码错误。");
            else
                read.document = MakeTextDocument(content, font, owner);
        }
        archive_detail::WipeUnsharedString(key);
        return read;
    }));
}

void TextDecode::cancel()
{
    ++*m_latest;
    m_current = nullptr;
}

} // namespace arkelo
