/*
 * Checks the settings file in both directions: text written by hand is read back with defaults and
 * limits applied, and the main window applies what was read and saves its own state. All tests
 * share the one file at SettingsFilePath(), so each begins by writing or removing it. Limits are
 * applied in two places: reading bounds every value on its own, while the window fits sizes to the
 * screen and to each other. Tests that build a window first install ScriptedDialogs, so message
 * boxes are recorded instead of shown.
 */
#include "ScriptedDialogs.h"
#include "gui/app/UnitMain.h"
#include "gui/browser/ArchiveBrowser.h"
#include "gui/browser/ItemListView.h"
#include "gui/common/Settings.h"
#include "gui/common/WindowPlacement.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

void writeIni(const QString &body)
{
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(body.toUtf8());
    // QSettings reads a file again only when its size or time changed, and two writes of one
    // size can fall in the same tick of the file system's clock.
    static int written = 0;
    file.flush();  // a write flushed at close would set the time again
    // The counter is added to the current time: the first write is dated one second ahead, the
    // second two, so writes within one clock tick still get different times.
    file.setFileTime(QDateTime::currentDateTime().addSecs(++written), QFileDevice::FileModificationTime);
}

int treeWidth(TFmMain &window)
{
    // The folder tree is the splitter's first pane.
    return window.findChild<QSplitter *>(QStringLiteral("Splitter1"))->sizes().value(0);
}

TEST(Settings, MissingFileGivesDefaults)
{
    QFile::remove(SettingsFilePath());
    const MainSettings s = SettingsFile().readMain();
    EXPECT_FALSE(s.DoNotDisplay);
    EXPECT_EQ(s.ListViewStyle, 4);
    EXPECT_FALSE(s.MaxState);
    EXPECT_EQ(s.FolderWidth, 240);
    EXPECT_EQ(s.Width, 780);
    EXPECT_EQ(s.Height, 580);
}

TEST(Settings, ValuesAreClampedWhenRead)
{
    struct Case {
        const char *body;
        int style, folder, width, height;
        bool doNotDisplay;
    };
    // An unknown ListViewStyle such as 7 or 0 falls back to the default 4, while sizes go to the
    // nearest limit: Width -5 becomes 200 and FolderWidth -1 becomes 0. The Height given does not
    // fit in 32 bits and must end at 100000, not wrap around. Text that is no number or boolean
    // gives the default.
    const Case cases[] = {
        {"[General]\nListViewStyle=7\n", 4, 240, 780, 580, false},
        {"[General]\nListViewStyle=0\nDoNotDisplay=1\n", 4, 240, 780, 580, true},
        {"[General]\nListViewStyle=2\nDoNotDisplay=true\n", 2, 240, 780, 580, true},
        {"[General]\nWidth=-5\nHeight=99999999999\nFolderWidth=-1\n", 4, 0, 200, 100000, false},
        {"[General]\nWidth=abc\nDoNotDisplay=maybe\n", 4, 240, 780, 580, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        writeIni(QString::fromUtf8(c.body));
        const MainSettings s = SettingsFile().readMain();
        EXPECT_EQ(s.ListViewStyle, c.style);
        EXPECT_EQ(s.FolderWidth, c.folder);
        EXPECT_EQ(s.Width, c.width);
        EXPECT_EQ(s.Height, c.height);
        EXPECT_EQ(s.DoNotDisplay, c.doNotDisplay);
    }
}

TEST(Settings, SlideshowKeysAreClampedWhenRead)
{
    // Numbers out of range go to the nearest limit: an interval of 20 becomes 500, 99999999
    // becomes 3600000, and SlideshowVideos 7 and -1 become 1 and 0. Unreadable text such as "fast"
    // gives the default instead.
    const struct {
        const char *body;
        int interval;
        bool loop, shuffle;
        int videos;
    } cases[] = {
        {"[General]\n", 5000, true, false, 0},
        {"[General]\nSlideshowInterval=20\nSlideshowVideos=7\n", 500, true, false, 1},
        {"[General]\nSlideshowInterval=99999999\nSlideshowLoop=0\nSlideshowShuffle=1\n", 3600000, false, true, 0},
        {"[General]\nSlideshowInterval=fast\nSlideshowLoop=maybe\nSlideshowVideos=-1\n", 5000, true, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        writeIni(QString::fromUtf8(c.body));
        const SlideshowSettings s = SettingsFile().readSlideshow();
        EXPECT_EQ(s.SlideshowInterval, c.interval);
        EXPECT_EQ(s.SlideshowLoop, c.loop);
        EXPECT_EQ(s.SlideshowShuffle, c.shuffle);
        EXPECT_EQ(s.SlideshowVideos, c.videos);
    }
}

TEST(Settings, WindowAppliesScreenAndFolderRules)
{
    test::ScriptedDialogs dialogs;

    // Larger than the screen: cut so that the frame, estimated as the window does before it is
    // framed, fits in the available area too.
    writeIni(QStringLiteral("[General]\nWidth=5000\nHeight=5000\nFolderWidth=600\nDoNotDisplay=1\n"));
    {
        TFmMain window;
        // Measured before show(), to get the same estimate the window works with when it sets its
        // size.
        const QMargins frame = WindowFrameMargins(&window);
        const QRect area = window.screen()->availableGeometry();
        window.show();
        EXPECT_EQ(window.width(), area.width() - frame.left() - frame.right());
        EXPECT_EQ(window.height(), area.height() - frame.top() - frame.bottom());
        EXPECT_TRUE(area.contains(window.geometry().marginsAdded(frame)));
        // The tree may take at most a third of the window. The stored 600 is above that as long as
        // the window is narrower than 1800.
        EXPECT_EQ(treeWidth(window), window.width() / 3);
    }
    writeIni(QStringLiteral("[General]\nWidth=780\nFolderWidth=600\nDoNotDisplay=1\n"));
    {
        TFmMain window;
        // 780 / 3 is 260, less than the stored 600. The window is not shown here, so the split
        // must already be set when it is constructed.
        EXPECT_EQ(treeWidth(window), 260);
    }
    writeIni(QStringLiteral("[General]\nFolderWidth=0\nDoNotDisplay=1\nListViewStyle=7\n"));
    {
        TFmMain window;
        // Reading lets a width of 0 through, and the window raises it to 80 so that the tree stays
        // visible.
        EXPECT_EQ(treeWidth(window), 80);
        // The stored 7 is read as 4, the details view, and the menu has to show the same choice.
        EXPECT_EQ(window.browser()->listView()->viewStyle(), StyleDetails);
        EXPECT_TRUE(window.action(QStringLiteral("MnDetailed"))->isChecked());
    }
}

TEST(Settings, SaveAndLoadRoundTrip)
{
    test::ScriptedDialogs dialogs;
    writeIni(QStringLiteral("[General]\nDoNotDisplay=1\n"));
    {
        TFmMain window;
        window.resize(700, 500);
        window.show();
        window.action(QStringLiteral("MnSmallIcon"))->trigger();  // saves
        window.SaveSettings();
    }
    // The size without the frame is stored and applied: a window manager frames a window
    // only after it is shown, so a stored outer size would be applied to the inside and
    // the window would grow by its frame at every start.
    const MainSettings saved = SettingsFile().readMain();
    // The first window is already destroyed here, so these values can only come from the file.
    EXPECT_TRUE(saved.DoNotDisplay);
    EXPECT_EQ(saved.ListViewStyle, 2);
    EXPECT_EQ(saved.Width, 700);
    EXPECT_EQ(saved.Height, 500);
    {
        TFmMain window;
        // 700 by 500 has to come from the file, since the defaults are 780 by 580.
        EXPECT_EQ(window.size(), QSize(700, 500)) << "applied before the window is framed";
        window.show();
        EXPECT_EQ(window.size(), QSize(700, 500));
        EXPECT_EQ(window.browser()->listView()->viewStyle(), StyleSmallIcon);
        EXPECT_TRUE(window.action(QStringLiteral("MnSmallIcon"))->isChecked());
    }
    // Booleans are stored as 0 and 1.
    QFile file(SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw text is checked because reading accepts both "1" and "true" and so could not tell
    // which was stored. MaxState was not in the file written above, so saving adds keys that were
    // missing.
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[General]"));
    EXPECT_TRUE(text.contains("DoNotDisplay=1"));
    EXPECT_TRUE(text.contains("MaxState=0"));
}

TEST(Settings, HiddenFolderListSavesZeroWidth)
{
    test::ScriptedDialogs dialogs;
    writeIni(QStringLiteral("[General]\nDoNotDisplay=1\nFolderWidth=200\n"));
    {
        TFmMain window;
        window.show();
        QAction *folderList = window.action(QStringLiteral("MnFolderList"));
        folderList->trigger();
        EXPECT_FALSE(window.browser()->treeView()->isVisible());
        window.SaveSettings();
        // A hidden tree is stored as width 0, which is how the file records that the folder list
        // was off.
        EXPECT_EQ(SettingsFile().readMain().FolderWidth, 0);
        folderList->trigger();
        EXPECT_TRUE(window.browser()->treeView()->isVisible());
        // The file now holds 0, so the 200 must come from the window's own memory of the width
        // before hiding. It is below a third of the default width, 780 / 3 = 260, and so is not
        // cut.
        EXPECT_EQ(treeWidth(window), 200);
    }
}

} // namespace
} // namespace arkelo
