// The hold a dialog puts on its worker while the user answers: a question and a warning
// opened inside it each hold, and the worker goes on only after the last answer.

#include "gui/common/WorkerHold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace arkelo {
namespace {

TEST(WorkerHoldTest, EachHoldMustBeReleasedBeforeTheWorkerGoesOn)
{
    WorkerHold hold;
    EXPECT_FALSE(hold.held());
    hold.hold();  // the question
    hold.hold();  // a warning shown while the question is open
    hold.release();
    EXPECT_TRUE(hold.held()) << "closing the warning let the worker go under the open question";
    hold.release();
    EXPECT_FALSE(hold.held());
    hold.release();  // one release too many does not leave a hold owed
    hold.hold();
    EXPECT_TRUE(hold.held());
    hold.hold();
    hold.releaseAll();
    EXPECT_FALSE(hold.held());
}

TEST(WorkerHoldTest, AWaitingWorkerGoesOnAtTheLastRelease)
{
    WorkerHold hold;
    hold.hold();
    hold.hold();
    std::atomic<bool> heldWhenThrough = true;
    std::thread worker([&] {
        hold.waitWhileHeld();
        heldWhenThrough = hold.held();
    });
    hold.release();
    hold.release();
    worker.join();
    EXPECT_FALSE(heldWhenThrough);
}

} // namespace
} // namespace arkelo
