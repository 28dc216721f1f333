#pragma once

// The rule the panels' background reads share: each request replaces the one before it, only
// the latest one's result is delivered, and a read that is no longer the latest when its turn
// on Qt's thread pool comes skips its work (holding an arrow key through a folder queues a
// read per item, and only the last is still wanted).

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>
#include <utility>

namespace arkelo {

template <typename Result>
class LatestRead {
public:
    // Results are delivered on `owner`'s thread, while it lives.
    explicit LatestRead(QObject *owner) : m_owner(owner) {}

    // Runs work(stillWanted) on the pool, where stillWanted() says whether the request is
    // still the latest; deliver(Result &) gets its result unless a later request or a cancel
    // came first. The work gets copies of what it needs: the owner may be gone when it ends.
    template <typename Work, typename Deliver>
    void start(Work work, Deliver deliver)
    {
        const quint64 request = ++*m_latest;
        auto *watcher = new QFutureWatcher<Result>(m_owner);
        m_current = watcher;
        QObject::connect(watcher, &QFutureWatcherBase::finished, m_owner, [this, watcher, deliver = std::move(deliver)] {
            watcher->deleteLater();
            if (watcher != m_current)
                return;
            m_current = nullptr;
            Result result = watcher->future().takeResult();
            deliver(result);
        });
        watcher->setFuture(QtConcurrent::run([work = std::move(work), latest = m_latest, request]() mutable {
            return work([&] { return latest->load() == request; });
        }));
    }

    // Forgets the request in progress: its result is never delivered.
    void cancel()
    {
        ++*m_latest;
        m_current = nullptr;
    }

    // Whether a result is still to come.
    bool pending() const { return m_current != nullptr; }

private:
    QObject *const m_owner;
    QFutureWatcher<Result> *m_current = nullptr;
    // The number of the latest request, shared with the reads still running.
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
};

} // namespace arkelo
