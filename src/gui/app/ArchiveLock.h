#pragma once

// Locking the open archive: closed as 关闭 closes it (playback stopped, the viewers hidden,
// pictures, texts and thumbnails dropped, the keys wiped), the state kept about it (where its
// videos stopped) wiped, what the program put on the clipboard forgotten, then the password
// dialog for the same archive, so that coming back is one password away. On the 锁定 command,
// after the idle time, when the screen locks and before the machine suspends. A job that is
// running (import, decrypt) finishes first and the dialogs still open are closed, then the
// lock follows.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>

namespace arkelo {

class LockTriggers;

class ArchiveLock final : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> archiveOpen;
        std::function<QString()> archiveFileName;
        std::function<void()> closeArchive;                  // the close sequence
        std::function<void(const QString &path)> reopen;    // the password dialog, then the archive
        // The files of state the program keeps about the open archive (StateFolder.h), named
        // from its keys; wiped once it is closed, so that what the close saves goes too.
        std::function<QStringList()> archiveStateFiles;
    };

    ArchiveLock(Hooks hooks, QObject *parent = nullptr);
    ~ArchiveLock() override;

    LockTriggers &triggers() { return *m_triggers; }
    // Idle minutes before the archive locks; 0 = never.
    void setIdleMinutes(int minutes);
    // For tests: the idle time in finer steps.
    void setIdleInterval(std::chrono::milliseconds interval);

    // Locks as soon as nothing runs; true once the request is taken (an archive is open).
    bool requestLock();
    bool lockPending() const { return m_pending; }
    // To be called whenever an archive opens or closes.
    void archiveStateChanged();

Q_SIGNALS:
    // The archive was closed by a lock (before the password dialog shows).
    void locked();

private:
    void tryLock();

    Hooks m_hooks;
    LockTriggers *m_triggers;
    QTimer m_retry;
    bool m_pending = false;
    bool m_locking = false;
};

} // namespace arkelo
