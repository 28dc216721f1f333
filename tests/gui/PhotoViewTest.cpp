// The photo viewer's arithmetic: fitting, zoom steps, drag clamping, button states and the
// window an opening photo gets.

#include "gui/viewers/PhotoView.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

// Every row gets a fresh view and only setPhoto, so the checks see the fit that an opening photo
// starts with, before any zoom, drag or resize.
TEST(PhotoView, FitsLargePhotosInProportionAndNeverEnlargesSmallOnes)
{
    struct Case {
        QSize photo, panel;
        QRect image0;
        const char *what;
    };
    // The first row has ratio 4 against the panel's 1.5, so the width limits it: 600 wide, 600 / 4
    // = 150 high, top (400 - 150) / 2 = 125. For 13 x 4 in 20 x 2 the height limits: 13 * 2 / 4 =
    // 6.5 becomes 6 and left is (20 - 6) / 2 = 7; rounding up would give 7 wide. Without a photo
    // the rectangle is empty and sits at the panel's centre.
    const Case cases[] = {
        {{4000, 1000}, {600, 400}, {0, 125, 600, 150}, "wide: the panel's ratio 1.5 is below 4"},
        {{1000, 4000}, {600, 400}, {250, 0, 100, 400}, "tall"},
        {{300, 200}, {600, 400}, {150, 100, 300, 200}, "small: own size, centred"},
        {{600, 400}, {600, 400}, {0, 0, 600, 400}, "exactly the panel"},
        {{13, 4}, {20, 2}, {7, 0, 6, 2}, "6.5 rounds to even"},
        {{0, 0}, {600, 400}, {300, 200, 0, 0}, "no photo"},
    };
    for (const Case &c : cases) {
        PhotoView view;
        view.setPhoto(c.photo, c.panel);
        EXPECT_EQ(view.image0(), c.image0) << c.what;
        // Fitting changes only where the photo is drawn; the part shown stays the whole photo, in
        // photo pixels.
        EXPECT_EQ(view.shown(), QRect(QPoint(0, 0), c.photo)) << c.what;
    }
}

TEST(PhotoView, ButtonStatesFollowTheViewRectangle)
{
    struct Case {
        QSize photo;
        // A member function pointer lets each row name the one action taken after setPhoto. Rows
        // with fitToWindow repeat the state that setPhoto already leaves.
        void (PhotoView::*step)();
        bool actual, fit, zoomIn, zoomOut;
        const char *what;
    };
    // A 300 x 200 photo fits the panel at its own size, so actual size and fit are the same view
    // and neither button is offered. At 4000 x 1000 they differ, and one zoom step leaves a view
    // that is neither, so all four are on.
    const Case cases[] = {
        {{300, 200}, &PhotoView::fitToWindow, false, false, true, false, "small photo fitted"},
        {{300, 200}, &PhotoView::actualSize, false, false, true, false, "small photo: actual size is the fit"},
        {{4000, 1000}, &PhotoView::fitToWindow, true, false, true, false, "large photo fitted"},
        {{4000, 1000}, &PhotoView::actualSize, false, true, true, true, "large photo at actual size"},
        {{4000, 1000}, &PhotoView::zoomIn, true, true, true, true, "large photo zoomed in"},
        {{0, 0}, &PhotoView::fitToWindow, false, false, false, false, "no photo: every view button off"},
    };
    for (const Case &c : cases) {
        PhotoView view;
        view.setPhoto(c.photo, {600, 400});
        (view.*c.step)();
        EXPECT_EQ(view.canActualSize(), c.actual) << c.what;
        EXPECT_EQ(view.canFitToWindow(), c.fit) << c.what;
        EXPECT_EQ(view.canZoomIn(), c.zoomIn) << c.what;
        EXPECT_EQ(view.canZoomOut(), c.zoomOut) << c.what;
    }
}

TEST(PhotoView, ActualSizeShowsTheMiddleOnePixelPerPixel)
{
    struct Case {
        QSize photo;
        QRect image0, shown;
        const char *what;
    };
    // The middle is taken on each axis separately: (4000 - 600) / 2 = 1700 and (1000 - 400) / 2 =
    // 300. With only 300 rows in the photo, the vertical offset moves to the panel side instead,
    // (400 - 300) / 2 = 50.
    const Case cases[] = {
        {{4000, 1000}, {0, 0, 600, 400}, {1700, 300, 600, 400}, "wide: the whole panel, not the fitted 600 x 150"},
        {{1000, 4000}, {0, 0, 600, 400}, {200, 1800, 600, 400}, "tall: the whole panel, not the fitted 100 x 400"},
        {{4000, 300}, {0, 50, 600, 300}, {1700, 0, 600, 300}, "lower than the panel: its whole height, centred"},
    };
    for (const Case &c : cases) {
        PhotoView view;
        view.setPhoto(c.photo, {600, 400});
        view.actualSize();
        EXPECT_EQ(view.image0(), c.image0) << c.what;
        EXPECT_EQ(view.shown(), c.shown) << c.what;
    }
}

TEST(PhotoView, ZoomedInThePhotoCoversWhatOfThePanelItFills)
{
    struct Case {
        QSize photo, panel;
        int steps;
        QRect image0, shown;
        const char *what;
    };
    // In the first row a tenth of 4000 goes from each side, leaving 3200 columns across 600
    // pixels. At that scale all 1000 rows need 187.5 pixels, rounded to 188, so the view grows
    // back from 800 rows to the full height and is centred at (400 - 188) / 2 = 106.
    const Case cases[] = {
        {{4000, 1000}, {600, 400}, 1, {0, 106, 600, 188}, {400, 0, 3200, 1000},
         "3200 x 800 at 600 / 3200: the whole height fits in 187.5 rows"},
        {{1000, 4000}, {600, 400}, 1, {237, 0, 125, 400}, {0, 400, 1000, 3200}, "tall: the whole width, 125 columns"},
        {{1000, 800}, {500, 400}, 1, {0, 0, 500, 400}, {100, 80, 800, 640}, "the panel's shape: already filled"},
        {{20, 20}, {600, 400}, 10, {250, 150, 100, 100}, {0, 0, 20, 20}, "a small photo zoomed in is enlarged whole"},
    };
    for (const Case &c : cases) {
        PhotoView view;
        view.setPhoto(c.photo, c.panel);
        for (int step = 0; step < c.steps; ++step)
            view.zoomIn();
        EXPECT_EQ(view.image0(), c.image0) << c.what;
        EXPECT_EQ(view.shown(), c.shown) << c.what;
        EXPECT_TRUE(view.canZoomOut()) << c.what;
        EXPECT_TRUE(view.canFitToWindow()) << c.what;
    }
}

TEST(PhotoView, ZoomStepsTakeATenthOffEachSideDownToATenthOfTheDisplay)
{
    PhotoView view;
    view.setPhoto({1000, 800}, {500, 400});
    view.zoomIn();
    EXPECT_EQ(view.shown(), QRect(100, 80, 800, 640)) << "1000 wide: 100 off each side";
    view.zoomOut();
    // A step out adds a tenth of the current size, not of the size before the zoom in: 100 - 80 =
    // 20 and 80 - 64 = 16. One step in and one out therefore don't cancel.
    EXPECT_EQ(view.shown(), QRect(20, 16, 960, 768)) << "80 back on each side";

    int steps = 0;
    // The cap ends the loop even if canZoomIn never turns false; the check on steps then tells the
    // two endings apart.
    while (view.canZoomIn() && steps < 100) {
        view.zoomIn();
        ++steps;
    }
    EXPECT_LT(steps, 100);
    // With image0 at 500 x 400 the limit is 50 x 40 photo pixels, that is at least ten screen
    // pixels for each photo pixel.
    EXPECT_LE(view.shown().width(), 0.1 * view.image0().width());
    EXPECT_LE(view.shown().height(), 0.1 * view.image0().height());
    const QRect deepest = view.shown();
    view.zoomIn();
    EXPECT_EQ(view.shown(), deepest) << "no further than a tenth";
    EXPECT_TRUE(view.canZoomOut());
}

// A tenth of a view only a few pixels wide is less than one pixel, so a step built from whole
// tenths alone could stand still. The photo must come back to its full 20 x 20 within the 20 steps
// allowed.
TEST(PhotoView, ATinyPhotoZoomedAllTheWayInComesBackOut)
{
    PhotoView view;
    view.setPhoto({20, 20}, {600, 400});
    for (int i = 0; i < 20; ++i)
        view.zoomIn();
    for (int i = 0; i < 20 && view.canZoomOut(); ++i)
        view.zoomOut();
    EXPECT_EQ(view.shown(), QRect(0, 0, 20, 20));
}

TEST(PhotoView, DraggingFollowsTheMouseAndStopsAtTheEdges)
{
    PhotoView view;
    view.setPhoto({4000, 1000}, {600, 400});
    view.actualSize();  // 600 x 400 of the photo at 1700, 300
    // The argument is how far the view moves, the reverse of the mouse, and the result tells
    // whether the view changed. At actual size one screen pixel is one photo pixel, so 1700
    // becomes 1690.
    EXPECT_TRUE(view.drag({-10, 0})) << "the mouse moved right: the view goes left";
    EXPECT_EQ(view.shown().topLeft(), QPoint(1690, 300));

    EXPECT_TRUE(view.drag({-100000, -100000}));
    EXPECT_EQ(view.shown().topLeft(), QPoint(0, 0));
    EXPECT_FALSE(view.drag({-5, -5})) << "already at the top left";

    EXPECT_TRUE(view.drag({100000, 100000}));
    EXPECT_EQ(view.shown(), QRect(3400, 600, 600, 400)) << "right and bottom edges";

    // Zoomed out at the right and bottom edges, the rectangle grows leftwards and upwards and
    // stays inside.
    view.zoomOut();
    // Adding 60 and 40 to each side gives 3340, 560, 720 x 480, which would end at 4060 and 1040.
    // It is shifted back by 60 and 40 to end at 4000 and 1000.
    EXPECT_EQ(view.shown(), QRect(3280, 520, 720, 480));
}

TEST(PhotoView, DragStepsScaleScreenPixelsToPhotoPixels)
{
    PhotoView view;
    view.setPhoto({4000, 1000}, {600, 400});  // fitted: 600 screen pixels show 4000
    view.zoomIn();                            // 3200 x 1000 shown in 600 x 188
    const QRect before = view.shown();
    view.drag({3, 3});
    // Each screen pixel stands for 3200 / 600 photo pixels, so a drag of 3 moves the view by 16.
    EXPECT_EQ(view.shown().topLeft(), before.topLeft() + QPoint(16, 0)) << "the whole height shows: no room";
}

TEST(PhotoView, ResizingFitsAgain)
{
    PhotoView view;
    view.setPhoto({4000, 1000}, {600, 400});
    view.zoomIn();
    view.setPanel({800, 400});
    // A new panel size drops the zoom, and the fit is worked out anew: 4000 x 1000 at 800 wide is
    // 200 high, with 100 free above it.
    EXPECT_EQ(view.shown(), QRect(0, 0, 4000, 1000));
    EXPECT_EQ(view.image0(), QRect(0, 100, 800, 200));
}

TEST(ViewerWindow, OpensAroundThePhotoWithinTheWorkArea)
{
    // The work area starts at y 30, so centring that ignored its origin would give a wrong top.
    const QRect workArea(0, 30, 1920, 1050);
    struct Case {
        QSize photo;
        QRect window;
        const char *what;
    };
    // The window is the photo plus 4 each way, and the 32 passed in adds to the height only: 804 x
    // 636. Its left is (1920 - 804) / 2 = 558 and its top 30 + (1050 - 636) / 2 = 237.
    const Case cases[] = {
        {{800, 600}, {558, 237, 804, 636}, "photo, bevel and button bar, centred"},
        {{300, 200}, {760, 355, 400, 400}, "never below 400 x 400"},
        {{4000, 3000}, {0, 30, 1920, 1050}, "never beyond the work area"},
        {{0, 0}, {760, 355, 400, 400}, "a photo that failed to decrypt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ViewerWindowRect(c.photo, 32, workArea), c.window) << c.what;
}

} // namespace
} // namespace arkelo
