#include "ArchiveLock.h"

#include "gui/common/OwnClipboard.h"
#include "gui/common/StateFolder.h"
#include "gui/common/WorkerRun.h"
#include "gui/session/LockTriggers.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDialog>
#include <QWidget>

namespace arkelo {

ArchiveLock::ArchiveLock(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
    , m_triggers(new LockTriggers(QDBusConnection::sessionBus(), QDBusConnection::systemBus(), this))
{
    connect(m_triggers, &LockTriggers::lockRequested, this, &ArchiveLock::requestLock);
    m_retry.setInterval(200);
    connect(&m_retry, &QTimer::timeout, this, &ArchiveLock::tryLock);
}

ArchiveLock::~ArchiveLock() = default;

void ArchiveLock::setIdleMinutes(int minutes)
{
    setIdleInterval(std::chrono::minutes(std::max(minutes, 0)));
}

void ArchiveLock::setIdleInterval(std::chrono::milliseconds interval)
{
    m_triggers->setIdleInterval(interval);
}

bool ArchiveLock::requestLock()
{
    if (m_locking || !m_hooks.archiveOpen())
        return false;
    m_pending = true;
    // Queued: a request can come from inside a dialog's event loop or a menu.
    QMetaObject::invokeMethod(this, &ArchiveLock::tryLock, Qt::QueuedConnection);
    return true;
}

void ArchiveLock::archiveStateChanged()
{
    m_triggers->setArmed(m_hooks.archiveOpen());
    if (!m_hooks.archiveOpen()) {
        m_pending = false;
        m_retry.stop();
    }
}

void ArchiveLock::tryLock()
{
    if (!m_pending || m_locking)
        return;
    if (!m_hooks.archiveOpen()) {
        m_pending = false;
        m_retry.stop();
        return;
    }
    // Nothing is lost: a running job ends first (its dialog stays until it has), and the
    // dialogs open over the archive close before it does, each on a later turn, since a
    // closed dialog's caller goes on after its own event loop returns.
    if (WorkerRun::anyRunning()) {
        m_retry.start();
        return;
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        m_retry.start();
        return;
    }
    m_retry.stop();
    m_pending = false;
    m_locking = true;
    const QString path = m_hooks.archiveFileName();
    const QStringList stateFiles = m_hooks.archiveStateFiles ? m_hooks.archiveStateFiles() : QStringList();
    m_hooks.closeArchive();
    for (const QString &stateFile : stateFiles)
        WipeStateFile(stateFile);
    ForgetOwnClipboard();
    archiveStateChanged();
    m_locking = false;
    Q_EMIT locked();
    m_hooks.reopen(path);
}

} // namespace arkelo
