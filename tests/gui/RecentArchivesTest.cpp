// The recent archives: the list in Settings.ini (newest first, each once, at most eight,
// files that are gone dropped, off forgets it), the File menu's entries and the welcome
// dialog's list, and the title bar that names the open archive's file.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "gui/app/ArchiveCommands.h"
#include "gui/app/RecentArchivesMenu.h"
#include "gui/app/UnitMain.h"
#include "gui/app/UnitWelcom.h"
#include "gui/browser/ArchiveBrowser.h"
#include "gui/common/RecentArchives.h"
#include "gui/session/NodeTreeModel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

// The archives are built with this password and the scripted logins enter it, so both sides have
// to use the same value.
const QString Password = QStringLiteral("pw");

// Exercises RecentArchives alone, without a window, on an ini file in a temporary folder. The
// member order matters: ini takes its path from dir and recent works on ini, so each must be built
// after the one it uses.
class RecentList : public ::testing::Test {
protected:
    // Makes a real, empty file, because the list drops paths whose file is gone. The QFile closes
    // when it goes out of scope, before the path is used.
    QString file(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile made(path);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        return path;
    }

    QTemporaryDir dir;
    QSettings ini{dir.filePath(QStringLiteral("Settings.ini")), QSettings::IniFormat};
    RecentArchives recent{ini};
};

TEST_F(RecentList, NewestFirstEachOnceAndAtMostEight)
{
    const QString a = file(QStringLiteral("a.lkbx"));
    const QString b = file(QStringLiteral("b b.lkbx"));
    EXPECT_TRUE(recent.remembered()) << "on unless turned off";
    EXPECT_TRUE(recent.paths().isEmpty());

    struct Step {
        QString added;
        QStringList paths;
    };
    // The rows run in order on one list, so each expectation builds on the rows before it. The
    // third adds a again: {b, a} becomes {a, b}, a move to the front and not a second entry.
    const Step steps[] = {
        {a, {a}},
        {b, {b, a}},
        {a, {a, b}},
        {QDir(dir.path()).relativeFilePath(b), {a, b}},  // not a path of its own: relative to the working folder
        {QString(), {a, b}},
    };
    for (const Step &step : steps) {
        recent.add(step.added);
        // The relative row is not compared itself. The row after it adds an empty string and
        // expects {a, b}, the state from before both.
        if (!step.added.isEmpty() && QDir::isRelativePath(step.added))
            continue;
        EXPECT_EQ(recent.paths(), step.paths) << step.added.toStdString();
    }

    QStringList many;
    // Prepending keeps many in the expected order, 9.lkbx down to 0.lkbx. With eight places, 9 to
    // 2 stay, while 1, 0 and the earlier a and b fall off the end.
    for (int i = 0; i < 10; ++i) {
        many.prepend(file(QStringLiteral("%1.lkbx").arg(i)));
        recent.add(many.constFirst());
    }
    EXPECT_EQ(recent.paths(), many.mid(0, RecentArchives::MaxEntries));
    // The stored keys count from 1, so File1 is the newest entry.
    EXPECT_EQ(ini.value(QStringLiteral("RecentArchives/File1")).toString(), many.constFirst()) << "kept in Settings.ini";
}

TEST_F(RecentList, GoneFilesAreDroppedAndOffForgetsTheList)
{
    const QString a = file(QStringLiteral("a.lkbx"));
    const QString b = file(QStringLiteral("b.lkbx"));
    const QString c = file(QStringLiteral("c.lkbx"));
    for (const QString &path : {a, b, c})
        recent.add(path);
    // Removed on disk, not through the list, so paths() has to notice it when it reads the
    // entries.
    ASSERT_TRUE(QFile::remove(b));
    EXPECT_EQ(recent.paths(), (QStringList{c, a}));
    EXPECT_EQ(RecentArchives(ini).paths(), (QStringList{c, a})) << "dropped from the file too";
    // Three entries have shrunk to two, so the last key must be removed and not left behind with
    // an old path.
    EXPECT_FALSE(ini.contains(QStringLiteral("RecentArchives/File3")));

    // Hand edits: a gap and a repeat.
    ini.setValue(QStringLiteral("RecentArchives/File2"), QString());
    // The keys now hold c, an empty value, nothing at File3, c and a. Reading must go on past the
    // gap to reach a at File5, and must skip the second c.
    ini.setValue(QStringLiteral("RecentArchives/File4"), c);
    ini.setValue(QStringLiteral("RecentArchives/File5"), a);
    EXPECT_EQ(recent.paths(), (QStringList{c, a}));

    recent.setRemembered(false);
    EXPECT_FALSE(recent.remembered());
    EXPECT_TRUE(recent.paths().isEmpty());
    recent.add(b);
    recent.add(a);
    EXPECT_TRUE(recent.paths().isEmpty()) << "nothing is added while off";
    EXPECT_EQ(QSettings(ini.fileName(), QSettings::IniFormat).childGroups(), QStringList{QStringLiteral("RecentArchives")});
    // Only the switch itself is left: turning it off removed the File keys, and the two adds wrote
    // none.
    EXPECT_EQ(QSettings(ini.fileName(), QSettings::IniFormat).allKeys(), QStringList{QStringLiteral("RecentArchives/Remember")});

    recent.setRemembered(true);
    // Turning it on again does not bring back c, which was listed before; the list starts empty
    // and holds just a.
    recent.add(a);
    EXPECT_EQ(recent.paths(), QStringList{a});
    recent.clear();
    EXPECT_TRUE(recent.paths().isEmpty());
}

TEST(RecentArchivesMenu, EntriesShowPathsWithTheirAmpersands)
{
    // The index counts from 0 but the shown digit from 1, with & making it the shortcut key. The &
    // in the path is doubled so that Qt draws it instead of taking it as another shortcut.
    EXPECT_EQ(RecentEntryText(0, QStringLiteral("/home/u/R&D.lkbx")), QStringLiteral("&1 /home/u/R&&D.lkbx"));
    EXPECT_EQ(RecentEntryText(8, QStringLiteral("/a.lkbx")), QStringLiteral("&9 /a.lkbx"));
    // Index 8 takes the last single digit, 9; from index 9 a number would need two digits, so the
    // path stands alone.
    EXPECT_EQ(RecentEntryText(9, QStringLiteral("/a.lkbx")), QStringLiteral("/a.lkbx"));
}

// Runs the real main window with scripted answers to its dialogs. The window is declared last, so
// it is built after quiet and dialogs and destroyed before them.
class RecentInWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        original = dir.filePath(QStringLiteral("原名.lkbx"));
        copy = dir.filePath(QStringLiteral("副本.lkbx"));
        test::ArchiveBuilder(original, Password).save();
        // A plain file copy keeps the name stored inside the archive, so the copy's file name and
        // root name differ. The title test relies on that.
        ASSERT_TRUE(QFile::copy(original, copy));
        window.show();
    }

    QMenu *recentMenu() { return window.findChild<QMenu *>(QStringLiteral("MnRecentArchives")); }

    // Emits aboutToShow by hand, as Qt does before a menu pops up, so the entries are read as they
    // would be on opening it. A separator is returned as "-".
    QStringList menuEntries()
    {
        QMenu *menu = recentMenu();
        Q_EMIT menu->aboutToShow();
        QStringList entries;
        for (const QAction *entry : menu->actions())
            entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        return entries;
    }

    test::QuietSettings quiet;
    QTemporaryDir dir;
    QString original;
    QString copy;
    test::ScriptedDialogs dialogs;
    TFmMain window;
};

TEST_F(RecentInWindow, TitleNamesTheFileAndTheMenuOpensRecentArchives)
{
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Arkelo"));
    EXPECT_EQ(menuEntries(), (QStringList{QStringLiteral("（无）"), QStringLiteral("-"), QStringLiteral("清除列表(&C)"),
                                          QStringLiteral("记录最近打开的加密档案(&R)")}));

    test::OpenArchiveIn(window, dialogs, copy, Password);
    ASSERT_TRUE(window.browser()->archiveOpen());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("副本.lkbx - Arkelo"));
    EXPECT_EQ(window.browser()->treeModel()->tree().root()->name(), QStringLiteral("原名.lkbx"))
        << "the name inside stays the one it was made with";
    test::OpenArchiveIn(window, dialogs, original, Password);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("原名.lkbx - Arkelo"));
    window.MnCloseEncryptedArchivesClick();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Arkelo"));

    const QStringList entries = menuEntries();
    // Two entries take the place of the single placeholder, followed by the same separator and two
    // commands: 2 + 3 = 5. The assertion also guards the indexing below.
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0], QStringLiteral("&1 ") + QDir::toNativeSeparators(original));
    EXPECT_EQ(entries[1], QStringLiteral("&2 ") + QDir::toNativeSeparators(copy));

    // The second entry asks for the password of the copy and opens it once the menu is gone.
    dialogs.dialogScripts.push_back(test::LoginWith(Password));
    recentMenu()->actions().at(1)->trigger();
    // Triggering the entry only schedules the opening. The archive opens when the event loop runs,
    // so the two calls below are needed before the next check.
    EXPECT_FALSE(window.browser()->archiveOpen()) << "not while the menu is open";
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.browser()->archiveOpen());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("副本.lkbx - Arkelo"));
    // Opening the copy moved it from second place to first.
    EXPECT_EQ(QSettings(SettingsFilePath(), QSettings::IniFormat).value(QStringLiteral("RecentArchives/File1")).toString(), copy)
        << "kept in Settings.ini";

    // "清除列表" empties it; turned off, nothing is kept.
    menuEntries();
    // Found by object name, since its position in the menu shifts with the number of recent
    // entries.
    recentMenu()->findChild<QAction *>(QStringLiteral("MnClearRecentArchives"))->trigger();
    EXPECT_EQ(menuEntries().constFirst(), QStringLiteral("（无）"));
    QAction *remember = recentMenu()->findChild<QAction *>(QStringLiteral("MnRememberRecentArchives"));
    // Triggering a checkable action flips it, so it has to be checked here for the next line to
    // turn remembering off.
    ASSERT_TRUE(remember->isChecked());
    remember->trigger();
    test::OpenArchiveIn(window, dialogs, original, Password);
    // Turned off, the menu shows a different placeholder from the empty list's, although an
    // archive has just been opened.
    EXPECT_EQ(menuEntries().constFirst(), QStringLiteral("（不记录）"));
    EXPECT_FALSE(QSettings(SettingsFilePath(), QSettings::IniFormat).contains(QStringLiteral("RecentArchives/File1")));
}

TEST_F(RecentInWindow, TheWelcomeDialogListsThemAndOpensTheOneActivated)
{
    test::OpenArchiveIn(window, dialogs, original, Password);
    test::OpenArchiveIn(window, dialogs, copy, Password);
    window.MnCloseEncryptedArchivesClick();

    // The scripts are used in order, the welcome dialog first and then the login. Both are queued
    // before the click, because the archive is expected to be open as soon as MnWelcomeClick
    // returns.
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        return test::ScriptedDialogs::runShown(dialog, [](QDialog &shown) {
            auto *list = shown.findChild<QListWidget *>(QStringLiteral("ListRecent"));
            EXPECT_TRUE(list->isVisible());
            // A failed ASSERT leaves only this inner lambda: the activation is skipped, but the
            // test itself goes on.
            ASSERT_EQ(list->count(), 2);
            EXPECT_TRUE(list->item(0)->text().startsWith(QStringLiteral("副本.lkbx"))) << list->item(0)->text().toStdString();
            EXPECT_TRUE(list->item(1)->text().startsWith(QStringLiteral("原名.lkbx")));
            list->setCurrentRow(1);
            // Emitted by hand in place of a double click or Enter. The second row is chosen, so
            // opening the newest archive by default would not pass.
            Q_EMIT list->itemActivated(list->item(1));
        });
    });
    dialogs.dialogScripts.push_back(test::LoginWith(Password));
    window.MnWelcomeClick();
    // Compares just the last two dialogs, so those shown earlier in the test do not count.
    EXPECT_EQ(dialogs.dialogsShown.mid(dialogs.dialogsShown.size() - 2),
              (QStringList{QStringLiteral("FmWelcom"), QStringLiteral("FmLogin")}));
    EXPECT_TRUE(window.browser()->archiveOpen());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("原名.lkbx - Arkelo"));
}

} // namespace
} // namespace arkelo
