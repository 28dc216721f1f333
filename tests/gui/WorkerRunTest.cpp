// The lifecycle the progress and import dialogs share: a job on a worker thread, its end
// taken on the owner's thread, kept back while a question is open, and an owner that goes
// away while the job is held.

#include "gui/common/WorkerRun.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace arkelo {
namespace {

class WorkerRunTest : public ::testing::Test {
protected:
    QObject owner;
    std::atomic<bool> cancel = false;
    int ended = 0;
    bool endedOnOwnerThread = false;
    std::unique_ptr<WorkerRun> run = std::make_unique<WorkerRun>(&owner, cancel, [this] {
        ++ended;
        endedOnOwnerThread = QThread::currentThread() == owner.thread();
    });
};

TEST_F(WorkerRunTest, TheEndIsTakenOnTheOwnersThreadOnceTheJobHasReturned)
{
    cancel = true;  // a cancel answered before the start
    std::atomic<bool> cancelSeen = true;
    run->start([&] { cancelSeen = cancel.load(); });
    EXPECT_TRUE(run->running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended > 0; }));
    EXPECT_FALSE(cancelSeen) << "the cancel of before the start reached the job";
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(endedOnOwnerThread);
    EXPECT_FALSE(run->running());
}

TEST_F(WorkerRunTest, AJobThatEndsWhileAQuestionIsOpenEndsWhenItIsAnswered)
{
    std::atomic<QThread *> worker = nullptr;
    run->start([&] { worker = QThread::currentThread(); });
    run->ask([&] {
        // No events until the job has returned: its end is then queued to the owner.
        while (!worker.load())
            std::this_thread::yield();
        worker.load()->wait();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(ended, 0) << "the job's end was taken under the open question";
        EXPECT_TRUE(run->running());
    });
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(run->running());
}

TEST_F(WorkerRunTest, AnOwnerGoingAwayCancelsAndLetsAHeldJobGo)
{
    WorkerHold &hold = run->hold();
    hold.hold();  // a question the owner never got to answer
    std::atomic<bool> cancelSeen = false;
    run->start([&] {
        hold.waitWhileHeld();
        cancelSeen = cancel.load();
    });
    run.reset();
    EXPECT_TRUE(cancelSeen);
    EXPECT_EQ(ended, 0);
}

} // namespace
} // namespace arkelo
