/*
 * Tests when a lock of the open archive is requested and what is wiped from the clipboard. The
 * first test sends D-Bus signals from one connection of a private daemon to another, on which the
 * triggers listen, and watches lockRequested with a spy. The idle test needs no bus: it sends key
 * events to a plain widget and measures time. The clipboard test stands apart from both.
 */
#include "gui/common/OwnClipboard.h"
#include "gui/session/LockTriggers.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using namespace std::chrono_literals;

// A bus of the test's own, so that no desktop's screen saver or login manager takes part.
class PrivateBus {
public:
    PrivateBus()
    {
        // Without the program, or without output from it within ten seconds, m_address stays
        // empty; isUp() reports that and the test is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return;
        // --nofork keeps the daemon the direct child of m_daemon, so that kill() reaches it.
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForReadyRead(10000))
            return;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        // Qt keeps a named connection open until it is dropped by name, so this comes before the
        // daemon is killed.
        for (const QString &name : m_names)
            QDBusConnection::disconnectFromBus(name);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    bool isUp() const { return !m_address.isEmpty(); }
    QDBusConnection connection(const QString &name)
    {
        // Each caller needs a name of its own: connectToBus() returns the existing connection for
        // a name already in use.
        m_names << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_names;
};

void emitSignal(QDBusConnection &bus, const char *path, const char *interface, const char *name, bool value)
{
    QDBusMessage message = QDBusMessage::createSignal(QLatin1String(path), QLatin1String(interface), QLatin1String(name));
    message << value;
    // A failed assertion leaves this helper only; the calling test goes on.
    ASSERT_TRUE(bus.send(message));
}

TEST(LockTriggers, ScreenLockAndSuspendRequestALockOnlyWhileArmed)
{
    PrivateBus bus;
    if (!bus.isUp())
        GTEST_SKIP() << "no dbus-daemon to run a private bus";
    QDBusConnection listener = bus.connection(QStringLiteral("lock-listener"));
    QDBusConnection desktop = bus.connection(QStringLiteral("lock-desktop"));
    ASSERT_TRUE(listener.isConnected() && desktop.isConnected());
    // The login manager's signals are taken from its name only.
    ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.login1")));

    LockTriggers triggers(listener, listener);
    QSignalSpy locks(&triggers, &LockTriggers::lockRequested);

    struct Trigger {
        const char *path, *interface, *name;
    };
    const Trigger triggersTable[] = {
        {"/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged"},
        {"/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged"},
        {"/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep"},
    };
    for (const Trigger &t : triggersTable) {
        SCOPED_TRACE(t.interface);
        // The round before left the triggers armed, so each round disarms them first.
        triggers.setArmed(false);
        emitSignal(desktop, t.path, t.interface, t.name, true);
        EXPECT_FALSE(locks.wait(300)) << "nothing to lock";

        triggers.setArmed(true);
        emitSignal(desktop, t.path, t.interface, t.name, false);  // the screen unlocking, the machine waking
        EXPECT_FALSE(locks.wait(300));
        emitSignal(desktop, t.path, t.interface, t.name, true);
        EXPECT_TRUE(locks.wait(5000));
        locks.clear();
    }
}

TEST(LockTriggers, IdleLocksAfterTheIntervalWithoutInputAndInputPutsItOff)
{
    // A name that was never connected gives a disconnected bus, so only the idle timer can request
    // a lock here.
    LockTriggers triggers(QDBusConnection(QStringLiteral("none")), QDBusConnection(QStringLiteral("none")));
    QSignalSpy locks(&triggers, &LockTriggers::lockRequested);
    QWidget target;

    triggers.setIdleInterval(1s);
    EXPECT_FALSE(locks.wait(1500)) << "not armed: no archive open";

    triggers.setArmed(true);
    QElapsedTimer typing;
    typing.start();
    // Typing for 2.5 s spans two idle intervals of 1 s, while the keys come about 50 ms apart. If
    // input did not restart the interval, a lock would be counted.
    while (typing.elapsed() < 2500) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(&target, &key);
        QTest::qWait(50);
    }
    EXPECT_EQ(locks.count(), 0) << "input within the interval keeps the archive open";
    // The typing has stopped, so the lock is due about 1 s after the last key; the rest of the ten
    // seconds is leeway for a slow machine.
    EXPECT_TRUE(locks.wait(10000));

    locks.clear();
    triggers.setIdleInterval(0ms);
    EXPECT_FALSE(locks.wait(1500)) << "0 turns the idle lock off";
}

TEST(OwnClipboard, WhatTheProgramCopiedIsForgotten)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("a line of a secret text"));
    ForgetOwnClipboard();
    EXPECT_TRUE(clipboard->text().isEmpty());

    QImage photo(8, 8, QImage::Format_RGB32);
    photo.fill(Qt::red);
    // An image is held as another kind of data than text, so it is checked separately.
    clipboard->setImage(photo);
    ForgetOwnClipboard();
    EXPECT_TRUE(clipboard->image().isNull());
}

} // namespace
} // namespace arkelo
