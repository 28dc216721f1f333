// The photo viewer window over an archive: opening, painting the view rectangle, dragging
// with the mouse, rotation, previous and next among a folder's photos, the keys, a checksum
// mismatch, and letting go when the archive closes.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "gui/viewers/Slideshow.h"
#include "gui/viewers/UnitImage.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLayout>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::ItemSpec;

// Left half red, right half blue: which half Image0 shows says where the view is.
QImage halves(int width, int height)
{
    QImage image = test::SolidImage(width, height, Qt::red);
    // Only the right half is repainted, from column width / 2 on: at width 4000, columns 0 to 1999
    // stay red and 2000 to 3999 turn blue.
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            image.setPixelColor(x, y, Qt::blue);
    return image;
}

// Each test builds its own archive at the path SetUp names, loads it into `model` and hands a node
// of that tree to `image`. SetImage only starts the read, so a test calls waitForPhoto before it
// looks at the bitmap or zooms.
class ImageViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        archive.fileName = dir.filePath(QStringLiteral("v.lkbx"));
        // The keys come from the same password that the tests give to ArchiveBuilder; with another
        // one here, model.load would not match the file they save.
        archive.keys = KeysOfPassword(QStringLiteral("pw"));
        image.setArchive(&archive);
    }

    // Sizes the window so that the photo panel's inside is `panel`.
    void setPanel(QSize panel)
    {
        // The 4 is the 2-pixel bevel on both sides, so a 600 x 400 panel needs a window 604 wide
        // and 404 plus the button panel's height tall. Activating the layout applies the new
        // geometry at once, and the checks can follow without a turn of the event loop.
        image.resize(panel.width() + 4, panel.height() + 4 + image.PanelButton->height());
        image.layout()->activate();
    }

    void move(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint global)
    {
        // The local position stays at (1, 1) in every event, so a drag can only be measured from
        // the global one. A move has no button of its own, and the held ones go in `buttons`.
        // sendEvent returns after delivery, so the view can be checked straight away.
        QMouseEvent event(QEvent::MouseMove, QPointF(1, 1), QPointF(global), Qt::NoButton, buttons, modifiers);
        QApplication::sendEvent(image.Image0, &event);
    }
    void press(QPoint global)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(image.Image0, &event);
    }

    // Lets the photo SetImage or a step started reading arrive.
    void waitForPhoto()
    {
        QElapsedTimer waited;
        waited.start();
        // Returns at once when nothing is being read. Otherwise events are processed in slices of
        // up to 10 ms, because the photo arrives through the event loop, and after ten seconds the
        // wait gives up and fails the test.
        while (image.loading() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(image.loading()) << "the photo never arrived";
    }

    // Gives the enabled buttons as one string, in the order of the list below, so a single
    // comparison also catches a button that is on but should be off. mid(4) cuts the "SBtn"
    // prefix: "SBtnZoomIn" becomes "ZoomIn".
    QString viewButtons() const
    {
        QStringList enabled;
        for (const QToolButton *button : {image.SBtnActualSize, image.SBtnFitToWindow, image.SBtnZoomIn, image.SBtnZoomOut,
                                          image.SBtnPrevious, image.SBtnNext, image.SBtnRotateCounterclockwise,
                                          image.SBtnRotateClockwise, image.SBtnCopyToClipboard, image.SBtnDecryptToFile})
            if (button->isEnabled())
                enabled << button->objectName().mid(4);
        return enabled.join(u' ');
    }

    // The member order matters: `quiet` writes the settings before the window is constructed, and
    // `image`, declared last, is destroyed first, while the model, the archive and the temporary
    // folder still exist.
    test::QuietSettings quiet;
    QTemporaryDir dir;
    test::ScriptedDialogs dialogs;
    OpenArchive archive;
    NodeTreeModel model;
    TFmImage image;
};

// Follows one wide photo through fitting, zooming and dragging. The picture in Image0 must have
// the size of its place on screen, not that of the 4000 x 1000 bitmap, and its colours tell which
// part of the photo was painted.
TEST_F(ImageViewer, OpensFittedAndPaintsOnlyTheViewRectangle)
{
    {
        test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("wide.png"), ItemKind::Photo, {test::PngBytes(halves(4000, 1000)), 4000, 1000});
        b.save();
    }
    ASSERT_TRUE(model.load(archive).ok());
    ArchiveNode *photo = model.tree().root()->child(0);
    image.SetImage({&model, photo});
    waitForPhoto();
    image.show();
    EXPECT_EQ(image.windowTitle(), QStringLiteral("Arkelo - 照片查看器"));
    EXPECT_EQ(image.bitmap().size(), QSize(4000, 1000));
    EXPECT_GE(image.width(), 400);
    EXPECT_GE(image.height(), 400);

    setPanel({600, 400});
    // The width limits the fit: 600 / 4000 is 0.15, which makes the height 150. The 250 rows left
    // over are split evenly, so the top is 2 + 125 = 127.
    EXPECT_EQ(image.Image0->geometry(), QRect(2, 127, 600, 150)) << "inside the 2-pixel bevel";
    EXPECT_EQ(image.shownPicture().size(), QSize(600, 150));
    // A fitted photo can neither be fitted again nor zoomed out, and with no other photo in the
    // folder the previous and next buttons are off as well.
    EXPECT_EQ(viewButtons(), QStringLiteral("ActualSize ZoomIn RotateCounterclockwise RotateClockwise "
                                            "CopyToClipboard DecryptToFile"));
    EXPECT_EQ(image.Image0->cursor().shape(), Qt::ArrowCursor);

    // Zoomed in, the picture is no longer held to the fitted 600 x 150: the whole height of
    // the photo shows, in as many rows as it takes at the zoom's scale.
    image.SBtnZoomInClick();
    // One step keeps 0.8 of the width, 3200 of 4000 columns, and stays centred, which leaves 400
    // on each side.
    EXPECT_EQ(image.view().shown(), QRect(400, 0, 3200, 1000));
    EXPECT_EQ(image.Image0->cursor().shape(), Qt::SizeAllCursor);
    // 3200 columns in 600 pixels is a scale of 0.1875, so 1000 rows take 187.5, rounded to 188.
    // The top is 2 + (400 - 188) / 2 = 108.
    EXPECT_EQ(image.Image0->geometry(), QRect(2, 108, 600, 188));
    EXPECT_EQ(image.shownPicture().size(), QSize(600, 188));
    for (int step = 0; step < 3; ++step)
        image.SBtnZoomInClick();
    // Four steps in all give 4000 x 0.8^4 = 1638.4. Each half is 2000 wide, so a view at either
    // edge lies within one colour; the pixel checks below depend on that.
    ASSERT_EQ(image.view().shown().width(), 1638) << "narrower than either half";

    // Drag the view to the left edge: Image0 shows red only; to the right edge, blue only.
    const QPoint start = image.Image0->mapToGlobal(QPoint(300, 75));
    press(start);
    // Dragging right pulls the photo along and moves the view left. The view starts near column
    // 1181, and one screen pixel stands for about 2.7 photo pixels (1638 / 600), so 1000 pixels
    // are more than enough and the view has to stop at 0.
    move(Qt::LeftButton, Qt::NoModifier, start + QPoint(1000, 0));
    EXPECT_EQ(image.view().shown().left(), 0);
    // Column 599 is the rightmost one painted, the nearest to the blue half; if it is red, no blue
    // is showing. Column 0 plays the same part for the right edge below.
    EXPECT_EQ(image.shownPicture().pixelColor(599, 75), QColor(Qt::red));
    move(Qt::LeftButton, Qt::NoModifier, start - QPoint(1000, 0));
    EXPECT_EQ(image.view().shown().right(), 3999);
    EXPECT_EQ(image.shownPicture().pixelColor(0, 75), QColor(Qt::blue));

    // Another button or a modifier held: the photo stays put.
    const QRect held = image.view().shown();
    // The view is at the right edge and the last drag ended 1000 pixels left of `start`, so any of
    // these moves would shift it if it were taken for a drag.
    move(Qt::RightButton, Qt::NoModifier, start);
    move(Qt::LeftButton, Qt::ShiftModifier, start);
    move(Qt::LeftButton | Qt::RightButton, Qt::NoModifier, start);
    EXPECT_EQ(image.view().shown(), held);

    image.SBtnFitToWindowClick();
    const QRect fitted = image.view().shown();
    move(Qt::LeftButton, Qt::NoModifier, start);
    EXPECT_EQ(image.view().shown(), fitted) << "a fitted photo does not drag";

    // Copying gives the whole photo, whatever part is shown.
    image.SBtnActualSizeClick();
    image.SBtnCopyToClipboardClick();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(4000, 1000));

    QSignalSpy decrypt(&image, &TFmImage::decryptRequested);
    image.SBtnDecryptToFile->click();
    ASSERT_EQ(decrypt.size(), 1);
    EXPECT_EQ(decrypt[0][0].value<NodeHandle>().get(), photo);
}

TEST_F(ImageViewer, RotationTurnsThePictureOnlyAndFitsAgain)
{
    // A single black pixel in the top left corner marks the orientation. PNG is lossless, so its
    // exact colour survives being stored and read back.
    QImage corner = test::SolidImage(300, 200, Qt::white);
    corner.setPixelColor(0, 0, Qt::black);
    {
        test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("r.png"), ItemKind::Photo, {test::PngBytes(corner), 300, 200});
        b.save();
    }
    ASSERT_TRUE(model.load(archive).ok());
    image.SetImage({&model, model.tree().root()->child(0)});
    waitForPhoto();
    image.show();
    setPanel({600, 400});
    const QSize windowSize = image.size();

    image.SBtnRotateClockwiseClick();
    // A clockwise turn swaps the sides and takes pixel (x, y) to (199 - y, x), with 199 being the
    // old height less one. The corner (0, 0) therefore lands on (199, 0).
    EXPECT_EQ(image.bitmap().size(), QSize(200, 300));
    EXPECT_EQ(image.bitmap().pixelColor(199, 0), QColor(Qt::black)) << "the top left went to the top right";
    EXPECT_EQ(image.view().shown(), QRect(0, 0, 200, 300));
    // The turned photo is smaller than the panel and is not enlarged: 200 x 300 is centred in 600
    // x 400, giving left 2 + 200 and top 2 + 50.
    EXPECT_EQ(image.Image0->geometry(), QRect(202, 52, 200, 300));
    EXPECT_EQ(image.size(), windowSize);

    // The first turn undoes the clockwise one and the second goes a quarter beyond the original,
    // which takes the top left corner to the bottom left, (0, 299).
    image.SBtnRotateCounterclockwiseClick();
    image.SBtnRotateCounterclockwiseClick();
    EXPECT_EQ(image.bitmap().pixelColor(0, 299), QColor(Qt::black));

    // The stored item is untouched: opening it again shows it unturned.
    image.SetImage({&model, model.tree().root()->child(0)});
    waitForPhoto();
    EXPECT_EQ(image.bitmap().size(), QSize(300, 200));
    EXPECT_EQ(image.bitmap().pixelColor(0, 0), QColor(Qt::black));
}

// The root mixes photos with a text, two folders and another file, so stepping by plain position
// would land on the wrong item. Its children by index are a.png 0, t.txt 1, f 2, b.png 3, o.bin 4,
// c.png 5 and g 6.
TEST_F(ImageViewer, PreviousAndNextPassOverOtherSiblingsWithoutWrapping)
{
    {
        test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
        const ItemSpec small{test::PngBytes(test::SolidImage(4, 4, Qt::green)), 4, 4};
        b.item(b.root(), QStringLiteral("a.png"), ItemKind::Photo, small);
        b.item(b.root(), QStringLiteral("t.txt"), ItemKind::Text, {QByteArray("x")});
        b.folder(b.root(), QStringLiteral("f"));
        b.item(b.root(), QStringLiteral("b.png"), ItemKind::Photo, small);
        b.item(b.root(), QStringLiteral("o.bin"), ItemKind::Other, {QByteArray("y")});
        b.item(b.root(), QStringLiteral("c.png"), ItemKind::Photo, small);
        ArchiveNode *only = b.folder(b.root(), QStringLiteral("g"));
        b.item(only, QStringLiteral("v.avi"), ItemKind::Video, {QByteArray("z")});
        b.item(only, QStringLiteral("alone.png"), ItemKind::Photo, small);
        b.save();
    }
    ASSERT_TRUE(model.load(archive).ok());
    ArchiveNode *root = model.tree().root();
    // Sums up the current item and both step buttons in one string, with "-" for no item or a
    // disabled button.
    const auto nav = [this] {
        return QStringLiteral("%1 %2 %3").arg(image.node() ? image.node()->name() : QStringLiteral("-"),
                                              image.SBtnPrevious->isEnabled() ? QStringLiteral("prev") : QStringLiteral("-"),
                                              image.SBtnNext->isEnabled() ? QStringLiteral("next") : QStringLiteral("-"));
    };

    image.SetImage({&model, root->child(3)});
    waitForPhoto();
    EXPECT_EQ(nav(), QStringLiteral("b.png prev next"));
    // There is no wait after this click: the node and the buttons change at once, before the photo
    // itself has been read.
    image.SBtnNextClick();
    EXPECT_EQ(nav(), QStringLiteral("c.png prev -"));
    image.SBtnNextClick();
    EXPECT_EQ(nav(), QStringLiteral("c.png prev -")) << "no wrap-around";
    // Two steps back go from c.png over o.bin to b.png, then over the folder and the text to
    // a.png. The second click does not wait for b.png to be read.
    image.SBtnPreviousClick();
    image.SBtnPreviousClick();
    EXPECT_EQ(nav(), QStringLiteral("a.png - next"));
    waitForPhoto();
    EXPECT_FALSE(image.bitmap().isNull());

    // The steps stay within one folder: the video beside alone.png does not count, nor do the
    // photos in the root, so both buttons are off and a click on next changes nothing.
    image.SetImage({&model, root->child(6)->child(1)});
    waitForPhoto();
    EXPECT_EQ(nav(), QStringLiteral("alone.png - -"));
    image.SBtnNextClick();
    EXPECT_EQ(nav(), QStringLiteral("alone.png - -"));
    waitForPhoto();
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ImageViewer, KeysActAsTheButtons)
{
    {
        test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
        const ItemSpec photo{test::PngBytes(test::SolidImage(2000, 1000, Qt::gray)), 2000, 1000};
        b.item(b.root(), QStringLiteral("a.png"), ItemKind::Photo, photo);
        b.item(b.root(), QStringLiteral("b.png"), ItemKind::Photo, photo);
        b.save();
    }
    ASSERT_TRUE(model.load(archive).ok());
    ArchiveNode *root = model.tree().root();
    image.SetImage({&model, root->child(0)});
    waitForPhoto();
    image.show();
    image.activateWindow();
    // Qt does not fire window shortcuts in an inactive window, so a failed activation ends the
    // test here instead of showing up as keys that do nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&image));

    QTest::keyClick(&image, Qt::Key_Right);
    EXPECT_EQ(image.node(), root->child(1));
    QTest::keyClick(&image, Qt::Key_PageUp);
    EXPECT_EQ(image.node(), root->child(0));
    // The node has already changed, but zooming needs the photo, so it must arrive before the next
    // key.
    waitForPhoto();
    QTest::keyClick(&image, Qt::Key_Plus);
    EXPECT_TRUE(image.view().canFitToWindow()) << "zoomed in";
    QTest::keyClick(&image, Qt::Key_0, Qt::ControlModifier);
    EXPECT_FALSE(image.view().canFitToWindow());
    QTest::keyClick(&image, Qt::Key_1);
    EXPECT_FALSE(image.view().canActualSize());
    // The photo is at actual size now, so this shows that 0 fits it without Ctrl too.
    QTest::keyClick(&image, Qt::Key_0);
    EXPECT_FALSE(image.view().canFitToWindow());
    QTest::keyClick(&image, Qt::Key_Escape);
    EXPECT_FALSE(image.isVisible());
}

// The show starts at b.png, the middle photo, so it has to go on to c.png and then round to a.png.
// Waits of 700 ms are longer than the 500 ms interval: a show that was not held or ended would
// have stepped by then.
TEST_F(ImageViewer, ASlideshowRunsFullScreenPausesOnSpaceAndStopsOnEsc)
{
    // This replaces the settings file the fixture wrote; the welcome dialog stays suppressed
    // because the text does not mention DoNotDisplay.
    test::WriteQuietSettings(QStringLiteral("SlideshowInterval=500\nSlideshowLoop=0\n"));
    {
        test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
        for (const char *name : {"a.png", "b.png", "c.png"})
            b.item(b.root(), QLatin1String(name), ItemKind::Photo, {test::PngBytes(test::SolidImage(300, 200, Qt::gray)), 300, 200});
        // The bytes are no real video. The show passes this item over, so they are never decoded.
        b.item(b.root(), QStringLiteral("clip.mp4"), ItemKind::Video, {QByteArray("left out"), 8, 8, 1000000});
        b.save();
    }
    ASSERT_TRUE(model.load(archive).ok());
    ArchiveNode *root = model.tree().root();
    image.SetImage({&model, root->child(1)});
    waitForPhoto();
    image.show();
    image.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&image));
    QSignalSpy stepped(&image, &TFmImage::steppedTo);

    QTest::keyClick(&image, Qt::Key_F5);
    ASSERT_TRUE(image.slideshow().running());
    EXPECT_TRUE(image.windowState() & Qt::WindowFullScreen);
    EXPECT_FALSE(image.PanelButton->isVisible());
    EXPECT_EQ(image.node(), root->child(1)) << "from the shown photo";
    waitForPhoto();
    EXPECT_FALSE(image.bitmap().isNull());
    ASSERT_TRUE(QTest::qWaitFor([&] { return image.node() == root->child(2); }, 3000));
    // The spy was attached before F5, so it has heard the whole show: b.png when it began and
    // c.png on the first step.
    EXPECT_EQ(stepped.count(), 2) << "the browser follows the show";

    QTest::keyClick(&image, Qt::Key_Space);
    EXPECT_TRUE(image.slideshow().paused());
    QTest::qWait(700);
    EXPECT_EQ(image.node(), root->child(2)) << "held while paused";
    QTest::keyClick(&image, Qt::Key_Space);
    // The video is left out, and the show wraps around to the photos before the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return image.node() == root->child(0); }, 3000));

    // Esc has two meanings. While a show runs it ends the show and restores the window; with no
    // show running, the second press below closes the window.
    QTest::keyClick(&image, Qt::Key_Escape);
    EXPECT_FALSE(image.slideshow().running());
    EXPECT_FALSE(image.windowState() & Qt::WindowFullScreen);
    EXPECT_TRUE(image.PanelButton->isVisible());
    EXPECT_TRUE(image.isVisible()) << "Esc ended the show, not the window";
    QTest::qWait(700);
    EXPECT_EQ(image.node(), root->child(0));
    QTest::keyClick(&image, Qt::Key_Escape);
    EXPECT_FALSE(image.isVisible());

    // Closing the window ends a show that runs in it.
    image.show();
    image.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&image));
    QTest::keyClick(&image, Qt::Key_F5);
    ASSERT_TRUE(image.slideshow().running());
    image.close();
    EXPECT_FALSE(image.slideshow().running());
}

TEST_F(ImageViewer, TheWheelAndCtrlPlusAndMinusZoom)
{
    {
        test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("a.png"), ItemKind::Photo, {test::PngBytes(test::SolidImage(2000, 1000, Qt::gray)), 2000, 1000});
        b.save();
    }
    ASSERT_TRUE(model.load(archive).ok());
    image.SetImage({&model, model.tree().root()->child(0)});
    waitForPhoto();
    image.show();
    image.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&image));
    // Sent to the window, where a turn over the picture arrives once the picture passed it on.
    const auto wheel = [&](int notches, Qt::KeyboardModifiers modifiers) {
        const QPointF at = image.rect().center();
        // In Qt, 120 units of angle delta make one wheel notch, and a positive value is a turn
        // away from the user.
        QWheelEvent event(at, image.mapToGlobal(at), {}, QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&image, &event);
    };
    const int fitted = image.view().shown().width();
    struct Step {
        std::function<void()> act;
        int narrower;  // the shown part against the one before: 1 zoomed in, -1 out
        const char *what;
    };
    // The order matters: a fitted photo cannot be zoomed out, so each step out follows a step in.
    // The sum is 1 + 1 - 1 + 1 - 1 = 1, so the view ends one step narrower than the fitted one.
    const Step steps[] = {
        {[&] { wheel(1, Qt::NoModifier); }, 1, "the wheel turned away zooms in"},
        {[&] { wheel(1, Qt::ControlModifier); }, 1, "so does Ctrl with it"},
        {[&] { wheel(-1, Qt::NoModifier); }, -1, "towards the user zooms out"},
        {[&] { QTest::keyClick(&image, Qt::Key_Plus, Qt::ControlModifier); }, 1, "Ctrl+plus"},
        {[&] { QTest::keyClick(&image, Qt::Key_Minus, Qt::ControlModifier); }, -1, "Ctrl+minus"},
    };
    for (const Step &step : steps) {
        const int before = image.view().shown().width();
        step.act();
        const int after = image.view().shown().width();
        // A narrower shown part means a larger picture, hence 1 when the width went down; 0 means
        // the input did nothing and fails for every step.
        EXPECT_EQ(after < before ? 1 : after > before ? -1 : 0, step.narrower) << step.what;
    }
    EXPECT_LT(image.view().shown().width(), fitted);
}

TEST_F(ImageViewer, ChecksumMismatchWarnsAndShowsNothing)
{
    {
        test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
        ItemSpec bad{test::PngBytes(test::SolidImage(900, 700, Qt::red)), 900, 700};
        bad.corruptCrc = true;
        b.item(b.root(), QStringLiteral("bad.png"), ItemKind::Photo, bad);
        b.item(b.root(), QStringLiteral("next.png"), ItemKind::Photo, {test::PngBytes(test::SolidImage(9, 9, Qt::red)), 9, 9});
        b.save();
    }
    ASSERT_TRUE(model.load(archive).ok());
    image.SetImage({&model, model.tree().root()->child(0)});
    waitForPhoto();
    // The warning is raised while waitForPhoto runs the event loop. An assertion is used because
    // the lines below index the first message.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, MsgCaption::Hint);
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("解密照片文件CRC32检验码错误。"));
    EXPECT_TRUE(image.bitmap().isNull());
    EXPECT_TRUE(image.shownPicture().isNull());
    // The window does not take on the 900 x 700 that the item declares, since no photo was shown.
    EXPECT_EQ(image.size(), QSize(400, 400));
    EXPECT_EQ(viewButtons(), QStringLiteral("Next DecryptToFile")) << "view buttons off; the item can still be left or decrypted";
}

TEST_F(ImageViewer, LetsGoOfThePhotoWhenTheArchiveCloses)
{
    {
        test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("a.png"), ItemKind::Photo, {test::PngBytes(test::SolidImage(50, 50, Qt::red)), 50, 50});
        b.save();
    }
    ASSERT_TRUE(model.load(archive).ok());
    image.SetImage({&model, model.tree().root()->child(0)});
    waitForPhoto();
    ASSERT_FALSE(image.bitmap().isNull());
    image.clearNode();
    EXPECT_EQ(image.node(), nullptr);
    EXPECT_TRUE(image.bitmap().isNull());
    EXPECT_TRUE(image.shownPicture().isNull());
    // With no item left there is nothing to decrypt either, unlike after a checksum mismatch,
    // where the item stays current.
    EXPECT_EQ(viewButtons(), QString());

    // Closed while the photo is still being read: it never arrives.
    image.SetImage({&model, model.tree().root()->child(0)});
    image.clearNode();
    EXPECT_FALSE(image.loading());
    // Running the event loop for a while gives a late result the chance to be delivered; without
    // it the checks below would pass even if the read had not been dropped.
    QTest::qWait(200);
    EXPECT_TRUE(image.bitmap().isNull());
    EXPECT_TRUE(image.shownPicture().isNull());
}

} // namespace
} // namespace arkelo
