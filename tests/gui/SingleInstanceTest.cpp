/*
 * Checks that a second start under the same name finds the first and wakes it, and that the real
 * socket lies in a folder closed to other users.
 */
#include "gui/app/SingleInstance.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

TEST(SingleInstance, SecondStartWakesTheFirst)
{
    // A random name keeps the test apart from a running program and from other test runs.
    const QString name = QStringLiteral("arkelo-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(name);
    ASSERT_FALSE(first.otherInstanceRunning());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    SingleInstance second(name);
    EXPECT_TRUE(second.otherInstanceRunning());
    // wait() runs the event loop, which the first instance needs to receive the request.
    EXPECT_TRUE(activated.wait(5000));
    EXPECT_EQ(activated.count(), 1);
}

// The socket lies where only its user may go: another user cannot listen under the name first.
TEST(SingleInstance, TheSocketIsTheUsersOwn)
{
    const QString name = SingleInstanceName();
    // Two starts can meet only if the name is the same on every call.
    EXPECT_EQ(name, SingleInstanceName());
    const QFileInfo socket(name);
    EXPECT_EQ(socket.fileName(), QString::fromUtf16(MainWindowClassName));
    const QFileInfo folder(socket.path());
    EXPECT_TRUE(folder.isDir());
    EXPECT_TRUE(folder.isWritable());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

} // namespace
} // namespace arkelo
