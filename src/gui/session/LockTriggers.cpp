/*
 * Turns quiet input, an active screen saver and a coming suspend into lockRequested, each only
 * while m_armed is set. The event filter just stamps m_lastInput, and the single-shot m_idle
 * compares that stamp with m_interval when it fires. Both setters go through restartIdle, which
 * starts a fresh count.
 */
#include "LockTriggers.h"

#include <QCoreApplication>
#include <QEvent>

namespace arkelo {

LockTriggers::LockTriggers(const QDBusConnection &sessionBus, const QDBusConnection &systemBus, QObject *parent)
    : QObject(parent)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] {
        // Input only notes its time (mouse moves come by the hundred); the timer checks it.
        const std::chrono::milliseconds quiet{m_lastInput.elapsed()};
        // With an interval of 60 s and the last input 45 s into the count, the timer fires with
        // quiet at 15 s and runs again for the remaining 45 s. After a request it stays stopped
        // until restartIdle.
        if (quiet < m_interval)
            m_idle.start(m_interval - quiet);
        else if (m_armed)
            Q_EMIT lockRequested();
    });
    // elapsed() and restart() need a started timer, and the filter may call restart() once
    // installed.
    m_lastInput.start();
    QCoreApplication::instance()->installEventFilter(this);

    // Any sender: the screen saver's well-known name differs between desktops and is often
    // not owned by the process that emits the signal.
    QDBusConnection session = sessionBus;
    for (const char *screenSaver : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
        const QString interface = QString::fromLatin1(screenSaver);
        // org.gnome.ScreenSaver gives the path /org/gnome/ScreenSaver; replace() edits in place,
        // hence the copy.
        const QString path = QLatin1Char('/') + QString(interface).replace(QLatin1Char('.'), QLatin1Char('/'));
        session.connect(QString(), path, interface, QStringLiteral("ActiveChanged"), this,
                        SLOT(onScreenSaverActiveChanged(bool)));
    }
    QDBusConnection system = systemBus;
    system.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                   QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                   SLOT(onPrepareForSleep(bool)));
}

LockTriggers::~LockTriggers()
{
    // The application object may already be gone when this one is destroyed.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void LockTriggers::setIdleInterval(std::chrono::milliseconds interval)
{
    m_interval = interval;
    restartIdle();
}

std::chrono::milliseconds LockTriggers::idleInterval() const
{
    return m_interval;
}

void LockTriggers::setArmed(bool armed)
{
    m_armed = armed;
    restartIdle();
}

void LockTriggers::restartIdle()
{
    m_lastInput.restart();
    // A zero interval must not reach the timer, which would fire at once and request a lock.
    if (m_armed && m_interval.count() > 0)
        m_idle.start(m_interval);
    else
        m_idle.stop();
}

bool LockTriggers::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        m_lastInput.restart();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void LockTriggers::onScreenSaverActiveChanged(bool active)
{
    if (active && m_armed)
        Q_EMIT lockRequested();
}

void LockTriggers::onPrepareForSleep(bool starting)
{
    if (starting && m_armed)
        Q_EMIT lockRequested();
}

} // namespace arkelo
