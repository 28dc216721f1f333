// The picture panel: the size it asks frames at, a frame of that size copied as it is, and one
// of another size scaled into the same place.

#include "gui/player/VideoPanel.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace arkelo {
namespace {

// Alternating black and white pixels: any scaling or smoothing changes them.
QImage Checkers(QSize size)
{
    // The pixel at 0, 0 is black. The format is the one grabbed pictures are converted to, so the
    // two can be compared directly.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return image;
}

TEST(VideoPanel, AsksFramesAtThePicturesSizeOnThePanel)
{
    struct Case {
        const char *name;
        QSize panel;
        QSize source;
        // Width divided by height as the picture should be seen; 0 leaves it to the source's own
        // size.
        double aspect;
        QSize paintSize;
    };
    // The picture is the largest of its shape that fits. 400 x 200 is 2 to 1, so a 200 x 200 panel
    // gives 200 x 100 and a 300 x 100 panel is held by its height to 200 x 100. With an aspect of
    // 3 that same panel is filled.
    const Case cases[] = {
        {"fills the panel", QSize(200, 100), QSize(400, 200), 0, QSize(200, 100)},
        {"bars above and below", QSize(200, 200), QSize(400, 200), 0, QSize(200, 100)},
        {"bars at the sides", QSize(300, 100), QSize(400, 200), 0, QSize(200, 100)},
        {"the display aspect, not the pixels'", QSize(300, 100), QSize(400, 200), 3.0, QSize(300, 100)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TVideoPanel panel;
        panel.resize(c.panel);
        EXPECT_TRUE(panel.PaintSize().isEmpty()) << "no frame yet";
        // The frame is tiny on purpose: the paint size must follow from the source and the panel,
        // not from the frame handed in.
        panel.ShowFrame(Checkers(QSize(8, 4)), c.source, c.aspect);
        EXPECT_EQ(panel.PaintSize(), c.paintSize);
        EXPECT_EQ(panel.pictureRect().size(), c.paintSize);
        panel.clearFrame();
        EXPECT_TRUE(panel.PaintSize().isEmpty());
    }
}

TEST(VideoPanel, AFrameAtThePaintSizeIsCopiedAndAnotherIsScaled)
{
    TVideoPanel panel;
    panel.resize(120, 80);
    const QSize source(640, 360);
    // This first frame only fixes the picture's place, since PaintSize() is empty before one is
    // shown.
    panel.ShowFrame(Checkers(QSize(16, 9)), source, 0);
    const QRect picture = panel.pictureRect();
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_EQ(panel.PaintSize(), picture.size());

    const QImage exact = Checkers(panel.PaintSize());
    panel.ShowFrame(exact, source, 0);
    // Both images need the same format for the pixel comparison to mean anything.
    const QImage copied = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied.copy(picture), exact);
    // 640 x 360 in 120 x 80 is about 67 high, so the corner lies in the bar above.
    EXPECT_EQ(copied.pixel(0, 0), qRgb(0, 0, 0)) << "the bar stays black";

    // Half the size: scaled smoothly over the same place, so no longer a pixel-for-pixel copy.
    const QImage half = Checkers(panel.PaintSize() / 2);
    panel.ShowFrame(half, source, 0);
    const QImage scaled = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(scaled.copy(picture), exact);
    EXPECT_EQ(panel.pictureRect(), picture);
}

TEST(VideoPanel, TellsTheSourceSizeNotTheConvertedOne)
{
    TVideoPanel panel;
    panel.resize(100, 100);
    std::vector<QSize> told;
    // Connected before the first frame, whose size would otherwise be missed.
    QObject::connect(&panel, &TVideoPanel::frameSizeChanged, [&](QSize size) { told.push_back(size); });
    panel.ShowFrame(Checkers(QSize(64, 48)), QSize(64, 48), 0);
    panel.ShowFrame(Checkers(QSize(100, 75)), QSize(64, 48), 0);
    panel.ShowFrame(Checkers(QSize(32, 24)), QSize(64, 48), 0);
    panel.ShowFrame(Checkers(QSize(100, 50)), QSize(128, 64), 0);
    // Four frames but two sizes told: the second and third differ only in their converted size, so
    // they say nothing new.
    EXPECT_EQ(told, (std::vector<QSize>{QSize(64, 48), QSize(128, 64)}));
}

} // namespace
} // namespace arkelo
