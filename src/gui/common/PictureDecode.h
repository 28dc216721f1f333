#pragma once

// An item's picture decrypted and decoded off the window's thread: a large photo, or the
// full-size first frame of a 4K video, takes a good part of a second, and the window must go
// on answering meanwhile. The picture comes as 32-bit RGB, premultiplied when it has alpha.
// Only the latest request is delivered (LatestRead.h).

#include "ItemReaders.h"
#include "LatestRead.h"
#include "core/archive/ArchiveFormat.h"

#include <QObject>

namespace arkelo {

class PictureDecode final : public QObject {
    Q_OBJECT
public:
    // The photo item's content (DecryptToBitmap, with its warnings), or a video or audio
    // item's stored preview (null, without a warning, when it has none or it does not decode).
    enum class Picture { Photo, Preview };

    explicit PictureDecode(Picture picture, QObject *parent = nullptr);

    // Starts reading the picture of `info`, in place of any request before it.
    void start(const ArchiveRef &archive, const TFileInfo &info);
    // Forgets the request in progress: its result is never delivered.
    void cancel() { m_reads.cancel(); }
    // Whether a result is still to come.
    bool pending() const { return m_reads.pending(); }

Q_SIGNALS:
    // On this object's thread, for the latest request only.
    void finished(const arkelo::BitmapRead &read);

private:
    const Picture m_picture;
    LatestRead<BitmapRead> m_reads{this};
};

} // namespace arkelo
