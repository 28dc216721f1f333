// Locking the open archive from the main window: the command, the idle time, a running job.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "gui/app/ArchiveLock.h"
#include "gui/browser/ArchiveBrowser.h"
#include "gui/common/WorkerRun.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/viewers/UnitImage.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace arkelo {
namespace {

using namespace std::chrono_literals;
using test::LoginWith;
using test::ScriptedDialogs;

// Stands in for the user who turns the password dialog down. Since it returns a value it can check
// only with EXPECT_*, because gtest's ASSERT_* macros need a void function.
int cancelLogin(QDialog &dialog)
{
    EXPECT_EQ(dialog.objectName(), QStringLiteral("FmLogin"));
    return int(QDialog::Rejected);
}

class ArchiveLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("photos.lkbx"));
        test::ArchiveBuilder b(path, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("red.png"), ItemKind::Photo,
               {test::PngBytes(test::SolidImage(30, 20, Qt::red)), 30, 20});
        b.save();
        window.setViewers(&image, nullptr);
        window.show();
        test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
        // A fatal failure inside SetUp makes gtest skip the test body, so no test runs against a
        // window without an archive.
        ASSERT_TRUE(window.browser()->archiveOpen());
    }

    test::QuietSettings quiet;  // before the window, which reads them
    QTemporaryDir dir;
    QString path;
    ScriptedDialogs dialogs;
    TFmMain window;
    TFmImage image;
};

TEST_F(ArchiveLockTest, TheCommandClosesEverythingAndAsksForTheSameArchivesPassword)
{
    // Emits the browser's own signal with a handle to the photo, which puts up the viewer that the
    // lock must later take down.
    window.browser()->viewRequested(window.browser()->handleOf(window.browser()->treeModel()->tree().root()->child(0)));
    ASSERT_TRUE(image.isVisible());
    // The text comes from the test, not from a copy command, and the lock has to clear it all the
    // same.
    QGuiApplication::clipboard()->setText(QStringLiteral("copied out of the archive"));

    QString askedFor;
    dialogs.dialogScripts.push_back([&](QDialog &dialog) {
        askedFor = dialog.findChild<QLabel *>(QStringLiteral("LabelFileName"))->text();
        EXPECT_FALSE(window.browser()->archiveOpen()) << "closed before the password is asked";
        return cancelLogin(dialog);
    });
    window.action(QStringLiteral("MnLock"))->trigger();
    // The dialog need not be up when trigger() returns, so this runs the event loop until the
    // script has been used.
    QTRY_VERIFY(dialogs.dialogScripts.empty());
    EXPECT_TRUE(askedFor.contains(QStringLiteral("photos.lkbx"))) << askedFor.toStdString();
    EXPECT_FALSE(window.browser()->archiveOpen());
    EXPECT_FALSE(image.isVisible());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_FALSE(window.action(QStringLiteral("MnLock"))->isEnabled());

    // Coming back is one password away.
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    // The first lock ended without an archive, so it was opened again above. This time the login
    // succeeds, and the archive is open once more after the lock.
    dialogs.dialogScripts.push_back(LoginWith(QStringLiteral("pw")));
    window.archiveLock().requestLock();
    QTRY_VERIFY(dialogs.dialogScripts.empty());
    EXPECT_TRUE(window.browser()->archiveOpen());
}

TEST_F(ArchiveLockTest, IdleTimeLocks)
{
    // Queued before the interval is set, so the answer is ready whenever the timer fires.
    dialogs.dialogScripts.push_back(cancelLogin);
    window.archiveLock().setIdleInterval(300ms);
    QTRY_VERIFY_WITH_TIMEOUT(!window.browser()->archiveOpen(), 10000);
    EXPECT_TRUE(dialogs.dialogScripts.empty());
}

TEST_F(ArchiveLockTest, ARunningJobFinishesBeforeTheLock)
{
    // These flags are shared with the worker thread, hence atomic. Declared before the run, they
    // are also destroyed after it.
    std::atomic<bool> cancel{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    QObject owner;
    WorkerRun run(&owner, cancel, [] {});
    run.start([&] {
        while (!release)
            QThread::msleep(5);
        finished = true;
    });
    dialogs.dialogScripts.push_back(cancelLogin);
    // The request is accepted although a job runs. It stays pending instead of being refused.
    ASSERT_TRUE(window.archiveLock().requestLock());
    QTest::qWait(600);
    EXPECT_TRUE(window.browser()->archiveOpen()) << "the job still runs";
    EXPECT_TRUE(window.archiveLock().lockPending());
    EXPECT_FALSE(cancel) << "the job is not cancelled";

    release = true;
    // No second request is made: the pending lock must carry itself out once the job ends.
    QTRY_VERIFY_WITH_TIMEOUT(!window.browser()->archiveOpen(), 10000);
    EXPECT_TRUE(finished);
}

} // namespace
} // namespace arkelo
