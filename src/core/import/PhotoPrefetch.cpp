/*
 * Prepares expected photos on worker threads while the batch takes them in order. expect() queues
 * slots at the back; a worker claims the first unstarted one near the front, prepares it without
 * the lock and stores the result by id; take() removes slots from the front. One mutex guards the
 * queue, the ids and the stop flag.
 */
#include "PhotoPrefetch.h"

#include "core/archive/EngineErrors.h"

#include <QFile>

#include <algorithm>

namespace arkelo {

namespace {

// Far beyond any real photo, and a bound on what a hostile file can make us hold.
constexpr qint64 MaxPhotoFileSize = qint64(1) << 30;

// Enough to keep every core busy while the batch's thread takes a photo and appends it.
constexpr size_t PhotosAheadPerThread = 2;

QByteArray readPhotoFile(const QString &sourcePath)
{
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly))
        Fail(ArchiveErrorCode::FileSystem, QStringLiteral("\"%1\" cannot be opened: %2").arg(sourcePath, file.errorString()));
    // Tested before readAll(), so an oversized file is never loaded into memory.
    if (file.size() > MaxPhotoFileSize)
        Fail(ArchiveErrorCode::PhotoUndecodable,
             QStringLiteral("\"%1\" is %2 bytes long, more than any photo this program takes").arg(sourcePath).arg(file.size()));
    QByteArray bytes = file.readAll();
    // readAll() returns what it got before a failure, so only error() tells a partial read from a
    // whole one.
    if (file.error() != QFileDevice::NoError)
        Fail(ArchiveErrorCode::FileSystem, QStringLiteral("\"%1\" cannot be read: %2").arg(sourcePath, file.errorString()));
    return bytes;
}

int threadCount(int threads)
{
    if (threads > 0)
        return threads;
    // hardware_concurrency() may return 0 when the count is unknown; there must be at least one
    // worker.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

} // namespace

PreparedPhoto PreparePhoto(const QString &sourcePath, PhotoLimit limit)
{
    PreparedPhoto prepared;
    try {
        prepared.photo = ImportPhoto(readPhotoFile(sourcePath), limit, &prepared.refusedSize);
    } catch (...) {
        // An exception leaving a worker's function would end the program, so each one is kept as
        // the photo's error.
        prepared.photo.reset();
        prepared.error = ErrorFromCurrentException();
    }
    return prepared;
}

// With 8 threads the window is 2 * 8 = 16 slots.
PhotoPrefetch::PhotoPrefetch(PhotoLimit limit, int threads)
    : m_limit(limit)
    , m_ahead(PhotosAheadPerThread * static_cast<size_t>(threadCount(threads)))
{
    const int count = threadCount(threads);
    m_workers.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_workers.emplace_back([this] { work(); });
}

PhotoPrefetch::~PhotoPrefetch()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex, so that a worker between testing its condition and falling asleep
        // cannot miss the wake-up. Photos being prepared are finished before join() returns.
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

void PhotoPrefetch::expect(const QStringList &paths)
{
    {
        const std::lock_guard lock(m_mutex);
        // Ids run on without gaps and slots leave only from the front, so a slot's index is its id
        // minus the front's id.
        for (const QString &path : paths)
            m_slots.push_back({path, m_nextId++, false, {}});
    }
    m_wake.notify_all();
}

bool PhotoPrefetch::hasWork() const
{
    const size_t window = std::min(m_slots.size(), m_ahead);
    return std::any_of(m_slots.begin(), m_slots.begin() + static_cast<std::ptrdiff_t>(window),
                       [](const Slot &slot) { return !slot.started; });
}

void PhotoPrefetch::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || hasWork(); });
        if (m_stop)
            return;
        // Always finds one inside the window: hasWork() was true and the mutex has been held
        // since.
        const auto slot = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot &s) { return !s.started; });
        slot->started = true;
        // Copied because take() may remove the slot while the mutex is released.
        const QString path = slot->path;
        const uint64_t id = slot->id;
        lock.unlock();
        PreparedPhoto prepared = PreparePhoto(path, m_limit);
        lock.lock();
        // The slot is gone when take() dropped it meanwhile.
        if (!m_slots.empty() && id >= m_slots.front().id) {
            // With id 7 at the front, the result for id 9 goes to m_slots[2].
            m_slots[static_cast<size_t>(id - m_slots.front().id)].ready = std::move(prepared);
            m_arrived.notify_all();
        }
    }
}

std::optional<PreparedPhoto> PhotoPrefetch::take(const QString &path)
{
    std::unique_lock lock(m_mutex);
    const auto found = std::find_if(m_slots.begin(), m_slots.end(), [&](const Slot &slot) { return slot.path == path; });
    if (found == m_slots.end())
        return {};
    // Erasing invalidates `found`; the wanted slot is the front from here on.
    m_slots.erase(m_slots.begin(), found);
    // No worker has claimed it, so preparing it here is quicker than waiting for one. The slot
    // goes first, so that no worker does the same work.
    if (!m_slots.front().started) {
        m_slots.pop_front();
        lock.unlock();
        m_wake.notify_all();
        return PreparePhoto(path, m_limit);
    }
    // Any finished photo wakes this, hence the test of the front. It relies on a single taking
    // thread, since another take() could change the front during the wait.
    m_arrived.wait(lock, [this] { return m_slots.front().ready.has_value(); });
    std::optional<PreparedPhoto> prepared = std::move(m_slots.front().ready);
    m_slots.pop_front();
    lock.unlock();
    // Room for one more ahead.
    m_wake.notify_all();
    return prepared;
}

} // namespace arkelo
