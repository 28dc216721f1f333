#include "PhotoReads.h"

#include "core/import/ImageOrientation.h"
#include "core/import/JpegReducedDecode.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPromise>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace arkelo {

namespace {

// The layout the viewer paints from, made here rather than on the window's thread.
QImage ForPainting(QImage picture)
{
    picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return picture;
}

// A JPEG of at least twice `shownSize` decoded at a reduced scale that still covers it, and
// oriented; null for anything else, which has no quicker way than its whole decode.
QImage QuickPicture(const QByteArray &content, QSize shownSize, QSize &photoSize)
{
    if (shownSize.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (reader.format() != "jpeg")
        return {};
    const QImageIOHandler::Transformations orientation = reader.transformation();
    const QSize fileSize = reader.size();
    const int denominator = JpegReductionFor(fileSize, OrientedSize(shownSize, orientation));
    if (denominator == 1)
        return {};
    QImage reduced = DecodeJpegReduced(content, denominator);
    if (reduced.isNull())
        return {};
    photoSize = OrientedSize(fileSize, orientation);
    return Oriented(std::move(reduced), orientation);
}

void ReadPhoto(QPromise<PhotoStage> &promise, const ArchiveRef &archive, const TFileInfo &info, QSize shownSize)
{
    if (promise.isCanceled())
        return;
    QString warning;
    const QByteArray content = DecryptPhotoContent(archive, info, warning);
    if (!warning.isEmpty()) {
        promise.addResult(PhotoStage{{}, {}, true, warning});
        return;
    }
    QSize photoSize;
    if (QImage quick = QuickPicture(content, shownSize, photoSize); !quick.isNull())
        promise.addResult(PhotoStage{ForPainting(std::move(quick)), photoSize, false, {}});
    if (promise.isCanceled())
        return;
    BitmapRead sharp = DecodePhotoContent(content);
    const QSize size = sharp.bitmap.size();
    promise.addResult(PhotoStage{ForPainting(std::move(sharp.bitmap)), size, true, sharp.warning});
}

} // namespace

struct PhotoReads::Read {
    QString archiveName;
    int64_t position = 0;
    uint32_t crc = 0;
    QFuture<PhotoStage> future;
    std::unique_ptr<QFutureWatcher<PhotoStage>> watcher;
    std::vector<PhotoStage> stages;  // arrived so far, in order

    bool isOf(const ArchiveRef &archive, const TFileInfo &info) const
    {
        return archiveName == archive.fileName && position == info.FilePostion && crc == info.FileCRC32;
    }
    bool sharp() const { return !stages.empty() && stages.back().sharp; }
};

PhotoReads::PhotoReads(QObject *parent)
    : QObject(parent)
{
    // The shown photo and its two neighbours at once; each decode runs on one core.
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

PhotoReads::~PhotoReads()
{
    clear();
    m_pool.waitForDone();
}

std::shared_ptr<PhotoReads::Read> PhotoReads::heldRead(const ArchiveRef &archive, const TFileInfo &info) const
{
    const auto found = std::find_if(m_reads.begin(), m_reads.end(), [&](const auto &read) { return read->isOf(archive, info); });
    return found == m_reads.end() ? nullptr : *found;
}

bool PhotoReads::holds(const ArchiveRef &archive, const TFileInfo &info) const
{
    const std::shared_ptr<Read> read = heldRead(archive, info);
    return read && read->sharp();
}

std::shared_ptr<PhotoReads::Read> PhotoReads::startRead(const ArchiveRef &archive, const TFileInfo &info, QSize shownSize)
{
    auto read = std::make_shared<Read>();
    read->archiveName = archive.fileName;
    read->position = info.FilePostion;
    read->crc = info.FileCRC32;
    read->watcher = std::make_unique<QFutureWatcher<PhotoStage>>();
    Read *raw = read.get();
    connect(read->watcher.get(), &QFutureWatcherBase::resultReadyAt, this, [this, raw](int index) {
        raw->stages.push_back(raw->future.resultAt(index));
        if (m_shown.get() == raw)
            deliver(m_shown, int(raw->stages.size()) - 1);
    });
    // The read works on copies, since the archive may be closed before it ends; the keys are
    // shared and go when the last read holding them ends.
    read->future = QtConcurrent::run(&m_pool, ReadPhoto, archive, info, shownSize);
    read->watcher->setFuture(read->future);
    m_reads.push_back(read);
    return read;
}

void PhotoReads::deliver(const std::shared_ptr<Read> &read, int stage)
{
    const PhotoStage &arrived = read->stages[size_t(stage)];
    if (arrived.sharp)
        m_shownPending = false;
    Q_EMIT stageArrived(arrived);
}

void PhotoReads::forgetAllBut(const std::vector<std::shared_ptr<Read>> &kept)
{
    std::vector<std::shared_ptr<Read>> reads;
    for (const std::shared_ptr<Read> &read : m_reads) {
        if (std::find(kept.begin(), kept.end(), read) != kept.end()) {
            reads.push_back(read);
        } else {
            read->watcher->disconnect(this);
            read->future.cancel();
        }
    }
    m_reads = std::move(reads);
}

void PhotoReads::show(const ArchiveRef &archive, const TFileInfo &info, QSize shownSize)
{
    std::shared_ptr<Read> read = heldRead(archive, info);
    if (!read)
        read = startRead(archive, info, shownSize);
    m_shown = read;
    // Even a photo held decoded arrives through the event loop, as a read would.
    m_shownPending = true;
    // What has arrived already: the sharp picture, else the quick one.
    if (!read->stages.empty()) {
        const int latest = int(read->stages.size()) - 1;
        QMetaObject::invokeMethod(this, [this, read, latest] {
            if (m_shown == read)
                deliver(read, latest);
        }, Qt::QueuedConnection);
    }
}

void PhotoReads::readAhead(const ArchiveRef &archive, const std::vector<TFileInfo> &infos)
{
    std::vector<std::shared_ptr<Read>> kept;
    if (m_shown)
        kept.push_back(m_shown);
    for (const TFileInfo &info : infos) {
        std::shared_ptr<Read> read = heldRead(archive, info);
        kept.push_back(read ? read : startRead(archive, info, {}));
    }
    forgetAllBut(kept);
}

void PhotoReads::clear()
{
    m_shown.reset();
    m_shownPending = false;
    forgetAllBut({});
}

} // namespace arkelo
