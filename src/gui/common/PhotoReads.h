#pragma once

// The photo viewer's reads, off the window's thread: the photo to show, decrypted and decoded,
// a large JPEG first as a quick reduced decode at about the size it is shown; and the photos
// beside it read ahead, so that a step to one finds it decoded. Only the shown photo is
// delivered; a read ahead waits, decoded, until it is shown or no longer beside the shown one.
// show() comes first, then readAhead() with the shown photo's neighbours, which also lets go
// of the photos no longer shown or beside it.

#include "ItemReaders.h"
#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveRef.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <memory>
#include <vector>

namespace arkelo {

// One picture of a read: the quick one (not sharp) comes first, when there is one.
struct PhotoStage {
    QImage picture;   // 32-bit RGB, premultiplied when it has alpha; null after a failure
    QSize photoSize;  // the whole photo's size as seen, which a quick picture stands in for
    bool sharp = false;
    QString warning;  // DecryptToBitmap's, for a sharp stage that failed
};

class PhotoReads final : public QObject {
    Q_OBJECT
public:
    explicit PhotoReads(QObject *parent = nullptr);
    ~PhotoReads() override;

    // Shows the photo of `info` in place of any before it: stageArrived follows, once or twice.
    // `shownSize` is about the size in pixels it is shown at, which a quick picture need not exceed.
    void show(const ArchiveRef &archive, const TFileInfo &info, QSize shownSize);
    // Reads these photos (the neighbours of the shown one) ahead, in this order, and forgets
    // any other read ahead.
    void readAhead(const ArchiveRef &archive, const std::vector<TFileInfo> &infos);
    // Forgets every read and every picture held (when the archive closes).
    void clear();

    // Whether the sharp picture of `info` has arrived and is held, shown or read ahead.
    bool holds(const ArchiveRef &archive, const TFileInfo &info) const;
    // Whether the sharp picture of the shown photo is still to come.
    bool pending() const { return m_shownPending; }

Q_SIGNALS:
    // On this object's thread, for the shown photo only.
    void stageArrived(const arkelo::PhotoStage &stage);

private:
    struct Read;
    std::shared_ptr<Read> startRead(const ArchiveRef &archive, const TFileInfo &info, QSize shownSize);
    std::shared_ptr<Read> heldRead(const ArchiveRef &archive, const TFileInfo &info) const;
    void deliver(const std::shared_ptr<Read> &read, int stage);
    void forgetAllBut(const std::vector<std::shared_ptr<Read>> &kept);

    QThreadPool m_pool;
    std::vector<std::shared_ptr<Read>> m_reads;  // the shown one and those read ahead
    std::shared_ptr<Read> m_shown;
    bool m_shownPending = false;
};

} // namespace arkelo
