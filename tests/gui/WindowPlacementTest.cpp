// Where windows go: the placement arithmetic, and the main window restored from its settings
// on a screen smaller than the one it was saved on. The MainWindowGeometry tests run twice,
// once more at scale factor 2 (tests/gui/CMakeLists.txt), where the offscreen screen has half
// as many device-independent pixels.

#include "GuiTestSupport.h"
#include "ScriptedDialogs.h"
#include "gui/app/UnitMain.h"
#include "gui/common/Settings.h"
#include "gui/common/WindowPlacement.h"

#include <QScreen>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

TEST(WindowPlacement, TheFrameLandsInsideTheArea)
{
    const QMargins frame(5, 30, 5, 5);
    struct Case {
        QSize size;
        std::optional<QPoint> at;
        QRect area;
        QRect inside;
        const char *what;
    };
    const Case cases[] = {
        {{700, 500}, std::nullopt, {0, 0, 1920, 1050}, {610, 287, 700, 500}, "fits: centred, frame and all"},
        {{1800, 1000}, QPoint(100, 100), {0, 0, 1280, 720}, {5, 30, 1270, 685}, "a smaller screen: cut, frame inside"},
        {{780, 580}, QPoint(40, 60), {0, 0, 960, 516}, {40, 30, 780, 481},
         "1920 x 1080 at scale 2 with a panel: the height is cut, the title bar stays on the screen"},
        {{600, 400}, QPoint(3000, -500), {0, 0, 1920, 1050}, {1315, 30, 600, 400}, "saved on a screen now gone"},
        {{400, 300}, QPoint(-1000, 0), {-1280, 24, 1280, 1000}, {-1000, 54, 400, 300},
         "a screen left of the primary, under a top panel"},
        {{400, 300}, std::nullopt, {0, 0, 30, 20}, {5, 30, 20, 1}, "an area smaller than a frame: the top left wins"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlaceInArea(c.size, c.at, frame, c.area), c.inside) << c.what;
}

TEST(WindowPlacement, AnUnframedWindowCountsTheEstimateOnlyWhereTheAreaCannotHoldIt)
{
    const QRect area(0, 0, 960, 516);
    const QMargins estimate(10, 40, 10, 10);
    const QMargins known(1, 12, 1, 1);
    struct Case {
        QSize size;
        std::optional<QMargins> known;
        QMargins frame;
        const char *what;
    };
    const Case cases[] = {
        {{700, 400}, std::nullopt, {}, "room for the estimate: placed as saved, framed later"},
        {{940, 466}, std::nullopt, {}, "exactly the room the estimate leaves"},
        {{941, 400}, std::nullopt, estimate, "a pixel too wide for it"},
        {{700, 467}, std::nullopt, estimate, "a pixel too high for it"},
        {{5000, 5000}, std::nullopt, estimate, "larger than the area"},
        {{5000, 5000}, known, known, "a frame known wins"},
        {{700, 400}, known, known, "also for a size that fits"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrameBeforeFraming(c.size, c.known, estimate, area), c.frame) << c.what;
}

TEST(WindowPlacement, ACutWindowKeepsTheSizeItWantedUntilResized)
{
    RememberedSize size;
    size.placed({1800, 1000}, {800, 600});
    EXPECT_EQ(size.toKeep({800, 600}), QSize(1800, 1000)) << "cut by the screen only";
    EXPECT_EQ(size.toKeep({640, 480}), QSize(640, 480)) << "resized by the user";
}

TEST(MainWindowGeometry, RestoredInsideTheScreenAndSavedAtTheSizeItWanted)
{
    test::ScriptedDialogs dialogs;
    // Saved on a larger screen that is no longer there.
    test::WriteQuietSettings(QStringLiteral("Width=1800\nHeight=1000\nLeft=2500\nTop=100\nScreen=gone\n"));
    {
        // Placed before the window manager frames it (the offscreen one then adds a frame
        // around it, without keeping it on the screen as a real one does).
        TFmMain window;
        const QRect area = window.screen()->availableGeometry();
        EXPECT_TRUE(area.contains(window.geometry())) << "shrunk into " << area.width() << 'x' << area.height();
        EXPECT_LT(window.width(), 1800);
        window.show();
        window.SaveSettings();
    }
    MainSettings saved = SettingsFile().readMain();
    EXPECT_EQ(QSize(saved.Width, saved.Height), QSize(1800, 1000)) << "the cut size is not the window's own";

    // A size that fits comes back where it was; one the user gives is kept.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect fits(area.topLeft() + QPoint(10, 20), area.size() * 3 / 4);
    test::WriteQuietSettings(QStringLiteral("Width=%1\nHeight=%2\nLeft=%3\nTop=%4\n")
                                 .arg(fits.width()).arg(fits.height()).arg(fits.left()).arg(fits.top()));
    {
        TFmMain window;
        EXPECT_EQ(window.geometry(), fits);
        window.show();
        window.resize(fits.size() - QSize(10, 10));
        window.SaveSettings();
    }
    saved = SettingsFile().readMain();
    EXPECT_EQ(QSize(saved.Width, saved.Height), fits.size() - QSize(10, 10));
    ASSERT_TRUE(saved.Position.has_value());
    EXPECT_TRUE(area.contains(*saved.Position));
}

TEST(MainWindowGeometry, ASizeLargerThanTheAreaKeepsItsFrameInside)
{
    test::ScriptedDialogs dialogs;
    test::WriteQuietSettings(QStringLiteral("Width=5000\nHeight=5000\n"));
    TFmMain window;
    const QRect area = window.screen()->availableGeometry();
    const QMargins frame = WindowFrameMargins(&window);
    EXPECT_TRUE(area.contains(window.geometry().marginsAdded(frame)))
        << "the title bar is on the screen before the window manager tells its frame";
    EXPECT_EQ(window.geometry().topLeft(), area.topLeft() + QPoint(frame.left(), frame.top()));
    window.show();
    window.SaveSettings();
    const MainSettings saved = SettingsFile().readMain();
    EXPECT_EQ(QSize(saved.Width, saved.Height), QSize(5000, 5000)) << "the size it wanted is kept";
}

} // namespace
} // namespace arkelo
