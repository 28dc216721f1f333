#include "gui/app/SingleInstance.h"

#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

TEST(SingleInstance, SecondStartWakesTheFirst)
{
    const QString name = QStringLiteral("arkelo-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(name);
    ASSERT_FALSE(first.otherInstanceRunning());
    QSignalSpy activated(&first, &SingleInstance::activationRequested);

    SingleInstance second(name);
    EXPECT_TRUE(second.otherInstanceRunning());
    EXPECT_TRUE(activated.wait(5000));
    EXPECT_EQ(activated.count(), 1);
}

TEST(SingleInstance, NamesDifferPerUserButNotPerStart)
{
    EXPECT_EQ(SingleInstanceName(), SingleInstanceName());
    EXPECT_TRUE(SingleInstanceName().startsWith(QString::fromUtf16(MainWindowClassName)));
}

} // namespace
} // namespace arkelo
