#pragma once

// When the open archive locks by itself: after a time without input to the program, when
// the desktop's screen locks, and before the machine suspends. Emits lockRequested; the
// shell decides when it can lock (a running job finishes first).
//
// The screen lock comes from the freedesktop screen saver's ActiveChanged(true) on the session
// bus (GNOME's own interface too), the suspend from the login manager's PrepareForSleep(true)
// on the system bus. Either bus may be missing (no desktop session, a container); the
// others still work.

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace arkelo {

class LockTriggers : public QObject {
    Q_OBJECT

public:
    // Watches input to the whole application from here on.
    LockTriggers(const QDBusConnection &sessionBus, const QDBusConnection &systemBus, QObject *parent = nullptr);
    ~LockTriggers() override;

    // 0 turns the idle lock off. The count starts again from now.
    void setIdleInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds idleInterval() const;

    // The idle count runs only while there is something to lock.
    void setArmed(bool armed);
    bool isArmed() const { return m_armed; }

Q_SIGNALS:
    void lockRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onScreenSaverActiveChanged(bool active);
    void onPrepareForSleep(bool starting);

private:
    void restartIdle();

    QTimer m_idle;
    QElapsedTimer m_lastInput;
    std::chrono::milliseconds m_interval{0};
    bool m_armed = false;
};

} // namespace arkelo
