#pragma once

// The photos of a batch read, decoded and thumbnailed ahead, on every core, while the batch
// appends the ones before them. A phone's folder is mostly photos kept at their size, whose
// cost is nearly all decoding and thumbnailing; the appends (encryption, writes) stay in
// order on the batch's thread. Only a few photos per core are held ready at a time, so that
// memory stays that of a few photos however long the batch is.
//
// Nothing here writes anything, so what is prepared and never taken (a skipped file, a
// cancelled batch) is merely dropped.

#include "PhotoImport.h"
#include "core/archive/ArchiveError.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace arkelo {

// A photo file made ready for its item: the pictures, or why there are none.
struct PreparedPhoto {
    std::optional<ImportedPhoto> photo;
    QSize refusedSize;   // set when the picture has more than MaxPhotoPixels
    ArchiveError error;  // the file could not be read at all
};

// Reads and prepares `sourcePath` as ImportPhoto does. Never throws.
PreparedPhoto PreparePhoto(const QString &sourcePath, PhotoLimit limit);

class PhotoPrefetch {
public:
    // `threads` 0 means one per core.
    explicit PhotoPrefetch(PhotoLimit limit, int threads = 0);
    // Stops the preparing and drops what waits.
    ~PhotoPrefetch();
    PhotoPrefetch(const PhotoPrefetch &) = delete;
    PhotoPrefetch &operator=(const PhotoPrefetch &) = delete;

    // Photo files the batch will add next, in its order, after those expected before.
    void expect(const QStringList &paths);

    // The prepared photo of `path`, waiting for it when it is on the way, and dropping the
    // expected photos before it. Nothing when it is not among those still expected: the
    // caller prepares it itself.
    std::optional<PreparedPhoto> take(const QString &path);

private:
    struct Slot {
        QString path;
        uint64_t id;  // the slot's place in everything expected, which outlives its place in m_slots
        bool started = false;
        std::optional<PreparedPhoto> ready;
    };
    void work();
    bool hasWork() const;  // with the mutex held

    const PhotoLimit m_limit;
    const size_t m_ahead;  // slots prepared or being prepared past the next one taken
    std::mutex m_mutex;
    std::condition_variable m_wake;     // workers wait for work or room
    std::condition_variable m_arrived;  // take() waits for its photo
    std::deque<Slot> m_slots;           // from the next one to be taken on
    uint64_t m_nextId = 0;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

} // namespace arkelo
