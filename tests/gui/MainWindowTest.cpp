/*
 * Drives the main window and the welcome dialog through their actions and buttons, while
 * ScriptedDialogs answers the dialogs and records what was shown. Tests that make a main window
 * first write the settings file, because its DoNotDisplay entry decides whether the welcome dialog
 * appears. The welcome dialog is also run alone, with its callbacks given by the test. What the
 * program saves is checked by reading the settings file anew.
 */
#include "ScriptedDialogs.h"
#include "gui/app/UnitMain.h"
#include "gui/app/UnitWelcom.h"
#include "gui/common/Settings.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

// Replaces the whole settings file, so nothing saved by an earlier test remains. The file is
// closed on return, which puts the text on disk before the caller makes its window.
void writeIni(const QString &body)
{
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body.toUtf8());
}

void fireWelcomeTimer(TFmMain &window)
{
    // The wait runs the event loop, and the slots connected directly to the timer have finished
    // when it returns. A dialog opened from there has thus been answered by its script already.
    QSignalSpy timeout(window.welcomeTimer(), &QTimer::timeout);
    ASSERT_TRUE(timeout.wait(3000));
}

TEST(MainWindow, StartsWithArchiveCommandsDisabled)
{
    test::ScriptedDialogs dialogs;
    writeIni(QStringLiteral("[General]\nDoNotDisplay=1\n"));
    TFmMain window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Arkelo"));
    for (const char *name : {"MnCloseEncryptedArchives", "MnNewFolder", "MnDecryptFile", "MnRename",
                             "MnNewFolder1", "MnDecryptFile1", "MnRename1"})
        EXPECT_FALSE(window.action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(window.action(QStringLiteral("MnStatusbar"))->isChecked());
    EXPECT_TRUE(window.action(QStringLiteral("MnFolderList"))->isChecked());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(window.statusPanel(i)->text().isEmpty());
    EXPECT_EQ(window.statusPanel(0)->width(), 200);
    EXPECT_EQ(window.statusPanel(3)->width(), 160);
}

TEST(MainWindow, HelpMenuOrder)
{
    test::ScriptedDialogs dialogs;
    writeIni(QStringLiteral("[General]\nDoNotDisplay=1\n"));
    TFmMain window;
    const QMenu *help = window.findChild<QMenu *>(QStringLiteral("MnHelp"));
    ASSERT_NE(help, nullptr);
    QStringList entries;
    // A separator becomes "-", so one comparison covers the order, the object names, the captions
    // and the absence of separators.
    for (const QAction *entry : help->actions())
        entries << (entry->isSeparator() ? QStringLiteral("-") : entry->objectName() + u' ' + entry->text());
    EXPECT_EQ(entries, (QStringList{QStringLiteral("MnOnlineHelp 在线帮助(&H)"), QStringLiteral("MnAbout 关于(&A)"),
                                    QStringLiteral("MnWelcome 欢迎使用(&W)"), QStringLiteral("MnCheckforUpdate 检查更新(&C)")}));
}

TEST(MainWindow, StatusBarToggle)
{
    test::ScriptedDialogs dialogs;
    writeIni(QStringLiteral("[General]\nDoNotDisplay=1\n"));
    TFmMain window;
    // A child widget counts as visible only while its window is shown; without this the last
    // expectation could not hold.
    window.show();
    QAction *toggle = window.action(QStringLiteral("MnStatusbar"));
    EXPECT_EQ(toggle->shortcut(), QKeySequence(Qt::Key_F7));
    toggle->trigger();
    EXPECT_FALSE(window.statusBar()->isVisible());
    toggle->trigger();
    EXPECT_TRUE(window.statusBar()->isVisible());
}

TEST(MainWindow, WelcomeAtStartUnlessSuppressed)
{
    test::ScriptedDialogs dialogs;
    writeIni(QStringLiteral("[General]\nDoNotDisplay=0\n"));
    {
        // The script ticks the box and then rejects the dialog, so the test also shows that the
        // choice is saved without an accept.
        dialogs.dialogScripts.push_back([](QDialog &dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("欢迎使用（Arkelo）"));
            dialog.findChild<QCheckBox *>(QStringLiteral("CheckBoxDoNotDisplay"))->setChecked(true);
            return int(QDialog::Rejected);
        });
        // A path to an archive that does not exist must not keep the welcome dialog away.
        TFmMain window(QStringLiteral("/no/such/archive.lkbx"));
        fireWelcomeTimer(window);
        EXPECT_EQ(dialogs.dialogsShown, QStringList{QStringLiteral("FmWelcom")});
    }
    // The first window is destroyed by now, and a new SettingsFile reads what it left on disk.
    EXPECT_TRUE(SettingsFile().readMain().DoNotDisplay) << "the check box is saved";
    dialogs.dialogsShown.clear();
    {
        // No script is queued for this window, which finds DoNotDisplay set by the one before.
        TFmMain window;
        fireWelcomeTimer(window);
        EXPECT_TRUE(dialogs.dialogsShown.isEmpty());
    }
}

TEST(MainWindow, WelcomeHelpAndLater)
{
    test::ScriptedDialogs dialogs;
    // Help and Later have to work with both callbacks null.
    TFmWelcom welcome(nullptr, nullptr);
    const int result = test::ScriptedDialogs::runShown(welcome, [](QDialog &dialog) {
        dialog.findChild<QPushButton *>(QStringLiteral("BtnHelp"))->click();
        EXPECT_TRUE(dialog.isVisible()) << "help keeps the dialog open";
        dialog.findChild<QPushButton *>(QStringLiteral("BtnLater"))->click();
    });
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, MsgCaption::Help);
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Information);
    // Only the beginning is compared, so the rest of the help text may change freely.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("Arkelo将多个文件打包加密到一个文件，形成一个加密档案。\r\n\r\n")));
}

TEST(MainWindow, WelcomeClosesOnlyWhenTheSequenceConfirmed)
{
    test::ScriptedDialogs dialogs;
    int createRuns = 0;
    bool confirm = false;
    // The lambda refers to `welcome` inside its own initializer. That is valid because it runs
    // only on a click, when the dialog is complete.
    TFmWelcom welcome([&](QWidget *owner) {
        EXPECT_EQ(owner, &welcome);
        ++createRuns;
        return confirm;
    }, nullptr);
    const int result = test::ScriptedDialogs::runShown(welcome, [&](QDialog &dialog) {
        auto *create = dialog.findChild<QPushButton *>(QStringLiteral("BtnCreate"));
        // The callback returns false on this click and the dialog stays open; on the second it
        // returns true and the dialog is accepted. Hence two runs and one Accepted.
        create->click();
        EXPECT_TRUE(dialog.isVisible());
        confirm = true;
        create->click();
    });
    EXPECT_EQ(createRuns, 2);
    EXPECT_EQ(result, QDialog::Accepted);
}

TEST(MainWindow, ExitSavesSettingsAndDeletesPngFiles)
{
    test::ScriptedDialogs dialogs;
    writeIni(QStringLiteral("[General]\nDoNotDisplay=1\n"));
    const QString folder = AppDataFolder();
    QDir(folder).mkpath(QStringLiteral("sub"));
    // a.png and B.PNG must go, so the suffix is matched in either case. c.jpg has another suffix
    // and sub/d.png lies one folder deeper; both must stay.
    const QStringList files = {QStringLiteral("a.png"), QStringLiteral("B.PNG"), QStringLiteral("c.jpg"),
                               QStringLiteral("sub/d.png")};
    for (const QString &name : files) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TFmMain window;
    window.show();
    // The settings written above name no Width; the 640 read at the end is this size, saved on
    // exit.
    window.resize(640, 480);
    window.action(QStringLiteral("MnExit"))->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/a.png")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/B.PNG")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/c.jpg")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/sub/d.png")));
    EXPECT_EQ(SettingsFile().readMain().Width, 640);
}

} // namespace
} // namespace arkelo
