// The player window over an archive of media made by ffmpeg, played on a dummy sound card:
// previous and next among a folder's media, auto-advance to the end, the play button's
// restart and resume, the volume keys, stored settings, speeds, the audio stream menus,
// sizing to the picture, and the main window's play command and close.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "MediaFixtures.h"
#include "core/media/MediaPack.h"
#include "gui/browser/PreviewPanels.h"
#include "gui/player/PlaySpeeds.h"
#include "gui/player/PositionSlider.h"
#include "gui/player/SubtitleOverlay.h"
#include "gui/player/UnitPlayer.h"
#include "gui/player/VideoPanel.h"
#include "gui/common/StateFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>

namespace arkelo {
namespace {

using test::ItemSpec;
using test::MakeMedia;
using test::WaitUntil;


// The literals are read as Latin-1, which suffices for these fixed ffmpeg arguments. Arguments
// that contain a path are put together as a QStringList instead.
QStringList Args(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromLatin1(item);
    return list;
}

// A file that can't be opened records a test failure but doesn't end the test; the caller then
// gets empty bytes.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A second of picture and tone.
QByteArray Clip()
{
    // Callers store 160, 120 and 1'000'000 microseconds with these bytes, so a change of size or
    // duration here has to be made in their items too.
    return FileBytes(MakeMedia(QStringLiteral("clip.mp4"),
                               Args({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi",
                                     "-i", "sine=frequency=440:duration=1", "-c:v", "libx264", "-pix_fmt",
                                     "yuv420p", "-c:a", "aac", "-shortest"})));
}

QByteArray Tone()
{
    return FileBytes(MakeMedia(QStringLiteral("tone.wav"), Args({"-f", "lavfi", "-i", "sine=frequency=330:duration=1"})));
}

QByteArray Silent()
{
    // There is no audio input, which is what lets the audio stream test see an empty language
    // menu.
    return FileBytes(MakeMedia(QStringLiteral("silent.mkv"),
                               Args({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-c:v", "ffv1"})));
}

// Four seconds of a picture that changes with every frame, for seeking by the second.
QByteArray FourSeconds()
{
    // At ten pictures a second one frame lasts 100'000 microseconds. The frame step test counts in
    // that unit, and the loop test seeks to multiples of it.
    return FileBytes(MakeMedia(QStringLiteral("four.mkv"),
                               Args({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=4", "-c:v", "ffv1"})));
}

// An odd frame size, for the halving of the display sizes.
QByteArray OddFrame()
{
    // FFV1 takes odd sizes, while libx264 with yuv420p needs even ones, so this clip can't share
    // the codec of the others.
    return FileBytes(MakeMedia(QStringLiteral("odd.mkv"),
                               Args({"-f", "lavfi", "-i", "testsrc=size=641x361:rate=5:duration=2", "-c:v", "ffv1"})));
}

// FLV tells the picture's size only in its frames.
QByteArray FlvFrame()
{
    return FileBytes(MakeMedia(QStringLiteral("frame.flv"),
                               Args({"-f", "lavfi", "-i", "testsrc=size=480x272:rate=5:duration=2", "-c:v", "libx264",
                                     "-pix_fmt", "yuv420p"})));
}

// Five streams: two pictures and three tones, two of which name their language.
QByteArray ThreeTones()
{
    // The -map order fixes the stream indexes: pictures at 0 and 3, tones at 1, 2 and 4. The gap
    // at 3 shows whether a menu stores the file's index or merely the tone's number. The third
    // tone gets no language.
    return FileBytes(MakeMedia(
        QStringLiteral("tones.mkv"),
        Args({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-f", "lavfi", "-i",
              "sine=frequency=220:duration=1", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-f", "lavfi", "-i",
              "testsrc=size=32x24:rate=10:duration=1", "-f", "lavfi", "-i", "sine=frequency=880:duration=1", "-map",
              "0", "-map", "1", "-map", "2", "-map", "3", "-map", "4", "-c:v", "ffv1", "-c:a", "pcm_s16le",
              "-metadata:s:a:0", "language=eng", "-metadata:s:a:1", "language=fre"})));
}

void RunEventsFor(int milliseconds)
{
    // The condition never holds, so the wait lasts for the whole time given, and its false result
    // is dropped.
    WaitUntil([] { return false; }, milliseconds);
}

// Three minutes and twenty seconds at a frame a second: long enough to resume.
QByteArray LongVideo()
{
    // A key frame at least every ten pictures means one at least every ten seconds, so a far seek
    // has little to decode before its target.
    return FileBytes(MakeMedia(QStringLiteral("long.mp4"),
                               Args({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=1:duration=200", "-c:v", "libx264",
                                     "-g", "10", "-pix_fmt", "yuv420p"})));
}

// In microseconds, and equal to the 200 seconds that LongVideo() asks ffmpeg for; change both
// together.
constexpr int64_t LongVideoDuration = 200'000'000;

// Two seconds of picture with an English SubRip stream that is not marked as the default.
QByteArray Subtitled()
{
    const QString lines = test::ScratchPath(QStringLiteral("window-lines.srt"));
    QFile srt(lines);
    EXPECT_TRUE(srt.open(QIODevice::WriteOnly));
    // The single cue covers the whole clip, so a seek to any place inside it has a subtitle to
    // show.
    srt.write("1\n00:00:00,000 --> 00:00:02,000\nSUBTITLE\n\n");
    // Closing writes the buffered text out before ffmpeg reads the file.
    srt.close();
    // Clearing the disposition isn't enough by itself: passthrough also keeps the Matroska muxer
    // from choosing a default stream. The subtitle menu test relies on starting with subtitles
    // off. Stream 0 is the picture and stream 1 the subtitles.
    return FileBytes(MakeMedia(QStringLiteral("window-subtitled.mkv"),
                               QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("testsrc=size=160x120:rate=10:duration=2"),
                                           QStringLiteral("-i"), lines, QStringLiteral("-map"), QStringLiteral("0"),
                                           QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c:v"),
                                           QStringLiteral("ffv1"), QStringLiteral("-c:s"), QStringLiteral("srt"),
                                           QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=eng"),
                                           QStringLiteral("-disposition:s:0"), QStringLiteral("0"),
                                           QStringLiteral("-default_mode"), QStringLiteral("passthrough")}));
}

QStringList StateFiles()
{
    // Hidden files are included so that none is overlooked in the counts. The entries are bare
    // names, so callers put StateFolder() in front of them to remove a file.
    return QDir(StateFolder()).entryList(QDir::Files | QDir::Hidden);
}

// The texts come back as set, with the & of a mnemonic still in them.
QStringList ItemTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << action->text();
    return texts;
}

// A test calls build() to write the archive, load the tree and make the window, then play() with a
// row, then waits on opened, states or the player itself. Opening and stopping are reported
// through signals, so a test has to wait before it checks their results.
class PlayerWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // SDL reads this variable when its audio starts, so it is set before anything can play.
        // The dummy driver needs no sound card.
        qputenv("SDL_AUDIODRIVER", "dummy");
        ASSERT_TRUE(LoadMediaPack(test::BuiltPackFolder()));
    }

    void SetUp() override
    {
        archive.fileName = dir.filePath(QStringLiteral("p.lkbx"));
        // This must be the password that build() gives to the builder, or the tree can't be loaded
        // with these keys.
        archive.keys = KeysOfPassword(QStringLiteral("pw"));
    }

    // Builds the archive with `fill`, loads its tree and makes the window.
    void build(const std::function<void(test::ArchiveBuilder &)> &fill)
    {
        {
            // The builder has saved and gone before the model loads the file.
            test::ArchiveBuilder builder(archive.fileName, QStringLiteral("pw"));
            fill(builder);
            builder.save();
        }
        ASSERT_TRUE(model.load(archive).ok());
        makeWindow();
    }

    // A new window over the archive, as after a restart of the program.
    void makeWindow()
    {
        player.reset();
        player.emplace();
        player->setArchive(&archive);
        // The signals of the new window are connected afresh, but opened and states aren't
        // cleared. Entries of an earlier window stay, so a wait after a second makeWindow() could
        // be met at once by an old one.
        QObject::connect(&player->player(), &TFFPlayer::OnFileOpen, [this] { opened << player->windowTitle(); });
        QObject::connect(&player->player(), &TFFPlayer::OnState, [this](TPlayState state) { states.push_back(state); });
    }

    // Rows follow the order in which the builder added the items, and count items of all kinds,
    // not just media.
    ArchiveNode *child(int row) const { return model.tree().root()->child(row); }

    void play(int row)
    {
        player->PlayNode({&model, child(row)});
        player->show();
    }

    // Waits for the state to reach the window, not only the player.
    bool waitForState(TPlayState state)
    {
        // Only the latest state counts. One that has already been replaced is missed, and one that
        // is still the latest from before satisfies the wait at once; where that matters, tests
        // also wait for something else.
        return WaitUntil([&] { return !states.empty() && states.back() == state; });
    }

    test::QuietSettings quiet;
    QTemporaryDir dir;
    test::ScriptedDialogs dialogs;
    // Members are destroyed from the last to the first. The window holds pointers to the archive
    // and the model, and its signals write into opened and states, so all of these stand before
    // player.
    OpenArchive archive;
    NodeTreeModel model;
    QStringList opened;  // window captions at each completed open
    std::vector<TPlayState> states;
    // Last: it reports its final stop while it goes.
    std::optional<TFmPlayer> player;
};

// Rows 1, 3 and 4 are media, with a photo before them and a text between them. After the bytes
// come width, height and length in microseconds; the sound has no picture size and uses -1.
void fiveKinds(test::ArchiveBuilder &b)
{
    b.item(b.root(), QStringLiteral("photo.png"), ItemKind::Photo, {QByteArray("x"), 1, 1});
    b.item(b.root(), QStringLiteral("A.mp4"), ItemKind::Video, {Clip(), 160, 120, 1'000'000});
    b.item(b.root(), QStringLiteral("notes.txt"), ItemKind::Text, {QByteArray("text")});
    b.item(b.root(), QStringLiteral("B.wav"), ItemKind::Audio, {Tone(), -1, -1, 1'000'000});
    b.item(b.root(), QStringLiteral("C.mp4"), ItemKind::Video, {Clip(), 160, 120, 1'000'000});
}

TEST_F(PlayerWindow, PreviousAndNextSkipOtherKindsAndTheEndOfTheLastStops)
{
    build(fiveKinds);
    struct Case {
        int row;
        bool previous;
        bool next;
    };
    // Row 1 has no previous although a photo comes before it, and row 3 finds row 1 across the
    // text. Row 4 is the last, so next is off.
    for (const Case c : {Case{1, false, true}, Case{3, true, true}, Case{4, true, false}}) {
        player->PlayNode({&model, child(c.row)});
        EXPECT_EQ(player->SBtnPrevious->isEnabled(), c.previous) << c.row;
        EXPECT_EQ(player->SBtnNext->isEnabled(), c.next) << c.row;
    }
    // The loop started several items, so the last one is brought to a stop before opened is
    // cleared. Otherwise a late open could be counted among the three expected below.
    ASSERT_TRUE(waitForState(TPlayState::psPlay));
    player->SBtnStop->click();
    ASSERT_TRUE(waitForState(TPlayState::psStop));
    opened.clear();

    // A plays in full screen; its end starts B, B's end starts C, C's end stops and leaves
    // full screen, with C's last frame and its length still shown.
    play(1);
    EXPECT_EQ(player->windowTitle(), QStringLiteral("A.mp4 - Arkelo - 视频播放器"));
    player->MnFullScreenClick();
    ASSERT_TRUE(player->isFullScreen());
    // Waiting for psStop alone would end at once, because the stop above is still the latest state
    // until the new play is reported. The count of three opens makes it the stop after C.
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == 3 && states.back() == TPlayState::psStop; }))
        << opened.join(u',').toStdString();
    EXPECT_EQ(opened, QStringList({QStringLiteral("A.mp4 - Arkelo - 视频播放器"), QStringLiteral("B.wav - Arkelo - 视频播放器"),
                                   QStringLiteral("C.mp4 - Arkelo - 视频播放器")}));
    // The window keeps its own full screen flag beside Qt's window state, and both must be
    // cleared.
    EXPECT_FALSE(player->fullScreen());
    EXPECT_FALSE(player->isFullScreen());
    EXPECT_TRUE(player->PanelBottom->isVisible());
    EXPECT_TRUE(player->SBtnPlay->isEnabled());
    EXPECT_FALSE(player->SBtnPause->isEnabled());
    EXPECT_FALSE(player->SBtnStop->isEnabled());
    EXPECT_FALSE(player->TrackBar1->isEnabled());
    EXPECT_EQ(player->LabelTime->text(), QStringLiteral("00:00:01 / 00:00:01"));
    EXPECT_EQ(player->TrackBar1->value(), player->TrackBar1->maximum());
    EXPECT_FALSE(player->PanelPlay->frame().isNull()) << "the last frame stays, not a black panel";

    // Play plays the last item again, from its start.
    player->SBtnPlay->click();
    // The fourth entry proves that Play opened the item again instead of resuming it.
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == 4; }));
    EXPECT_EQ(opened.back(), QStringLiteral("C.mp4 - Arkelo - 视频播放器"));
    EXPECT_EQ(player->TrackBar1->value(), 0);
    ASSERT_TRUE(waitForState(TPlayState::psPlay));
}

TEST_F(PlayerWindow, PlayResumesWhilePausedAndRestartsAfterStop)
{
    build(fiveKinds);
    play(1);
    ASSERT_TRUE(waitForState(TPlayState::psPlay));
    EXPECT_EQ(player->LabelTime->text(), QStringLiteral("00:00:00 / 00:00:01"));
    EXPECT_TRUE(player->TrackBar1->thumbShown());
    EXPECT_FALSE(player->SBtnPlay->isEnabled());

    player->SBtnPause->click();
    // Pausing takes effect within the click, so the state is read without a wait, unlike the start
    // and the stop.
    ASSERT_EQ(player->player().PlayState(), TPlayState::psPause);
    EXPECT_TRUE(player->SBtnPlay->isEnabled());
    EXPECT_EQ(player->SBtnPlay->toolTip(), QStringLiteral("继续"));
    EXPECT_FALSE(player->SBtnStop->isEnabled());

    player->SBtnPlay->click();
    EXPECT_EQ(player->player().PlayState(), TPlayState::psResume);
    EXPECT_EQ(player->SBtnPlay->toolTip(), QStringLiteral("播放"));
    // The count tells resuming from restarting, since a restart goes through another open.
    EXPECT_EQ(opened.size(), 1) << "resuming opens nothing";

    // A click on the picture pauses; a double click only goes full screen.
    QTest::mouseClick(player->PanelPlay, Qt::LeftButton);
    EXPECT_EQ(player->player().PlayState(), TPlayState::psPause);
    // As a mouse does it: a click, then the second press that makes it double.
    QTest::mouseClick(player->PanelPlay, Qt::LeftButton);
    QTest::mouseDClick(player->PanelPlay, Qt::LeftButton);
    // The check above shows that a click acts at once. The pair of events must therefore end in
    // the state it began with, paused.
    EXPECT_EQ(player->player().PlayState(), TPlayState::psPause);
    EXPECT_TRUE(player->fullScreen());
    player->MnFullScreenClick();
    // Stop is off while paused, and click() does nothing on a disabled button, so playback has to
    // go on before the stop below.
    player->SBtnPlay->click();

    player->SBtnStop->click();
    ASSERT_TRUE(waitForState(TPlayState::psStop));
    player->SBtnPlay->click();
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == 2; }));
    EXPECT_EQ(player->LabelTime->text(), QStringLiteral("00:00:00 / 00:00:01")) << "from the start";
    EXPECT_EQ(player->TrackBar1->value(), 0);
    ASSERT_TRUE(waitForState(TPlayState::psPlay));
}

// The seek of a drag happens once the button is up; a position the player reports in
// between must not put the thumb back first, or the seek goes where the thumb was.
TEST_F(PlayerWindow, ADraggedThumbSeeksWhereItWasLeft)
{
    build(fiveKinds);
    play(1);
    ASSERT_TRUE(waitForState(TPlayState::psPlay));
    // Paused, the clip can't reach the checked position by just playing on.
    player->SBtnPause->click();
    // Four fifths of a one second clip is 800'000 microseconds; the final check accepts 700'000 to
    // leave room for where the frames lie.
    const int dropped = player->TrackBar1->maximum() * 4 / 5;
    player->TrackBar1->setValue(dropped);  // where the drag left it
    // The release is sent without a press, so it tests only what the window does when the button
    // goes up. The thumb was placed by setValue.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(player->TrackBar1, &release);
    // Emitting the signal by hand puts a report of position 0 exactly between the release and the
    // seek, with no dependence on timing.
    emit player->player().OnPosition(0);  // reported before the seek
    EXPECT_EQ(player->TrackBar1->value(), dropped);
    EXPECT_TRUE(WaitUntil([&] { return player->player().CurrentPTS() >= 700'000; }))
        << player->player().CurrentPTS();
}

// The slider is tested alone, without the fixture, as it needs neither archive nor player.
TEST(PositionSlider, APressInTheGrooveJumpsThereAndDragsOn)
{
    TPositionSlider slider;
    slider.setRange(0, 1000);
    slider.setPageStep(25);
    slider.resize(400, 20);
    slider.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&slider));
    // Anywhere within a thumb's width of the point pressed, not a page step from where it was.
    const int tolerance = 1000 * 30 / 400;
    struct Case {
        int x;
        int value;
        const char *what;
    };
    // Each press starts from where the one before left the thumb. At 300 of 400 pixels the value
    // is 750, while a page step from 0 would reach only 25, well outside the tolerance.
    const Case cases[] = {{300, 750, "three quarters"}, {100, 250, "a quarter, from the right"},
                          {0, 0, "the left end"}, {399, 1000, "the right end"}};
    for (const Case &c : cases) {
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(c.x, 10));
        EXPECT_NEAR(slider.value(), c.value, tolerance) << c.what;
        EXPECT_TRUE(slider.isSliderDown()) << c.what << ": the press holds the thumb";
        // The release lets go of the thumb, so the next row begins with a new press and not in the
        // middle of a drag.
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(c.x, 10));
    }
    // Held after the jump, the thumb follows the mouse.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(200, 10));
    QTest::mouseMove(&slider, QPoint(320, 10));
    EXPECT_NEAR(slider.value(), 800, tolerance);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(320, 10));
    EXPECT_NEAR(slider.value(), 800, tolerance);
}

// Paused: the time follows the thumb while it is held, the seek comes with the release, and
// the picture at the new place shows although nothing plays.
TEST_F(PlayerWindow, TheTimeFollowsTheThumbAndAPausedSeekShowsItsPicture)
{
    build([](test::ArchiveBuilder &b) {
        b.item(b.root(), QStringLiteral("four.mkv"), ItemKind::Video, {FourSeconds(), 64, 48, 4'000'000});
    });
    play(0);
    ASSERT_TRUE(waitForState(TPlayState::psPlay));
    player->SBtnPause->click();
    // A pause can come before the first picture does, so the test waits for one to compare with
    // later.
    ASSERT_TRUE(WaitUntil([&] { return !player->PanelPlay->frame().isNull(); }));
    const QImage before = player->PanelPlay->frame();

    TPositionSlider *slider = player->TrackBar1;
    // The share is taken of width - 1, so that 1.0 would still be a pixel on the slider.
    const auto at = [slider](double share) { return QPoint(int(share * (slider->width() - 1)), slider->height() / 2); };
    QTest::mousePress(slider, Qt::LeftButton, {}, at(0.9));
    // 0.9 of four seconds is 3.6, shown as 3 because the label cuts to whole seconds. Likewise 0.4
    // gives 1.6 and shows 1. Both lie far enough from a full second to allow for the thumb's
    // width.
    EXPECT_EQ(player->LabelTime->text(), QStringLiteral("00:00:03 / 00:00:04"));
    QTest::mouseMove(slider, at(0.4));
    EXPECT_EQ(player->LabelTime->text(), QStringLiteral("00:00:01 / 00:00:04"));
    emit player->player().OnPosition(0);  // the player's report does not take the time back
    EXPECT_EQ(player->LabelTime->text(), QStringLiteral("00:00:01 / 00:00:04"));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at(0.4));

    // The target is about 1.6 seconds, and the range from 1.2 to 2.0 excludes both the old
    // position and the 3.6 seconds first pressed.
    EXPECT_TRUE(WaitUntil([&] { return player->player().CurrentPTS() >= 1'200'000; })) << player->player().CurrentPTS();
    EXPECT_LT(player->player().CurrentPTS(), 2'000'000);
    // Nothing plays, so a different picture can come only from the seek.
    EXPECT_TRUE(WaitUntil([&] { return player->PanelPlay->frame() != before; })) << "the new place's picture";
    EXPECT_EQ(player->player().PlayState(), TPlayState::psPause);
}

TEST_F(PlayerWindow, StepKeysHoldThePictureAndPlayGoesOnFromIt)
{
    build([](test::ArchiveBuilder &b) {
        b.item(b.root(), QStringLiteral("four.mkv"), ItemKind::Video, {FourSeconds(), 64, 48, 4'000'000});
    });
    play(0);
    player->activateWindow();
    // Key shortcuts work only in the active window, so the keys are held back until it is.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*player));
    ASSERT_TRUE(waitForState(TPlayState::psPlay));
    // Half a second of playing leaves frames on both sides, for a step back as well as forward.
    ASSERT_TRUE(WaitUntil([&] { return player->player().CurrentPTS() >= 500'000; }));
    player->SBtnPause->click();
    // Frames already on their way at the pause arrive now, and not after the first step has taken
    // its picture to compare.
    RunEventsFor(100);

    // Each key, its menu items' keys and captions, and the frame it lands on from the last.
    struct Step {
        Qt::Key key;
        QAction *main;
        QAction *popup;
        int64_t frames;
    };
    const auto &main = player->mainItems();
    const auto &popup = player->popupItems();
    // Two steps forward and one back, so the third must land on the frame the first one reached.
    const Step steps[] = {{Qt::Key_Period, main.stepForward, popup.stepForward, 1},
                          {Qt::Key_Period, main.stepForward, popup.stepForward, 1},
                          {Qt::Key_Comma, main.stepBackward, popup.stepBackward, -1}};
    // Where the pause fell isn't known, so the first step only sets the starting point; -1 marks
    // that there is none yet.
    int64_t at = -1;
    for (const Step &step : steps) {
        EXPECT_EQ(step.main->shortcut(), QKeySequence(step.key));
        // The popup item only names the key in its caption. Were both twins to hold the same
        // shortcut in one window, Qt would treat the key as ambiguous and trigger neither.
        EXPECT_TRUE(step.popup->text().endsWith(QKeySequence(step.key).toString(QKeySequence::NativeText)));
        const QImage before = player->PanelPlay->frame();
        QTest::keyClick(&*player, step.key);
        ASSERT_TRUE(waitForState(TPlayState::psStep));
        // From the second step on psStep is already the latest state, so it is the change of
        // picture that shows the step has been done.
        ASSERT_TRUE(WaitUntil([&] { return player->PanelPlay->frame() != before; }));
        const int64_t now = player->player().CurrentPTS();
        if (at >= 0) {
            // A frame is 100'000 microseconds at ten a second, and the check is exact.
            EXPECT_EQ(now, at + step.frames * 100'000);
        }
        at = now;
        EXPECT_TRUE(player->SBtnPlay->isEnabled());
        EXPECT_EQ(player->SBtnPlay->toolTip(), QStringLiteral("继续"));
        EXPECT_FALSE(player->SBtnPause->isEnabled());
    }
    player->SBtnPlay->click();
    EXPECT_EQ(player->player().PlayState(), TPlayState::psResume);
    // More than three frames past the last step shows that playback runs on, rather than
    // delivering one more picture.
    EXPECT_TRUE(WaitUntil([&] { return player->player().CurrentPTS() > at + 300'000; }));
}

TEST_F(PlayerWindow, LoopItemsSetTheirPointsWhereThePictureStands)
{
    build([](test::ArchiveBuilder &b) {
        b.item(b.root(), QStringLiteral("four.mkv"), ItemKind::Video, {FourSeconds(), 64, 48, 4'000'000});
    });
    const auto &main = player->mainItems();
    const auto enabled = [&] {
        // The items are brought up to date when the menu is about to open. Emitting the signal
        // does that without showing a menu, so it has to come before every reading.
        player->MnPlay0->aboutToShow();
        return std::array{main.loopStart->isEnabled(), main.loopEnd->isEnabled(), main.loopClear->isEnabled()};
    };
    EXPECT_EQ(enabled(), (std::array{false, false, false})) << "nothing plays";
    play(0);
    ASSERT_TRUE(waitForState(TPlayState::psPlay));
    player->SBtnPause->click();
    // With something opened only the start can be set; the end and the clearing wait for a start.
    EXPECT_EQ(enabled(), (std::array{true, false, false}));

    // The exact comparison works because both targets used below fall on a frame boundary.
    const auto standAt = [&](int64_t pts) {
        player->player().Seek(pts);
        return WaitUntil([&] { return player->player().CurrentPTS() == pts; });
    };
    ASSERT_TRUE(standAt(1'000'000));
    main.loopStart->trigger();
    EXPECT_EQ(player->player().LoopStart(), 1'000'000);
    EXPECT_EQ(enabled(), (std::array{true, true, true}));
    ASSERT_TRUE(standAt(1'500'000));
    main.loopEnd->trigger();
    EXPECT_EQ(player->player().LoopEnd(), 1'500'000);
    // Setting B at 1.5 seconds makes the position return to A at 1.0 although the player is
    // paused.
    EXPECT_TRUE(WaitUntil([&] { return player->player().CurrentPTS() == 1'000'000; })) << "set, it goes back to A";
    main.loopClear->trigger();
    EXPECT_FALSE(player->player().LoopStart() || player->player().LoopEnd());
    EXPECT_EQ(enabled(), (std::array{true, false, false}));
}

TEST_F(PlayerWindow, ALongItemResumesWhereItStoppedAcrossAWindowsLife)
{
    // Positions kept by other tests are removed first, or the count of one file below would mean
    // nothing and an old position could be resumed.
    for (const QString &name : StateFiles())
        QFile::remove(StateFolder() + u'/' + name);
    build([](test::ArchiveBuilder &b) {
        b.item(b.root(), QStringLiteral("long.mp4"), ItemKind::Video, {LongVideo(), 32, 24, LongVideoDuration});
        b.item(b.root(), QStringLiteral("short.mp4"), ItemKind::Video, {Clip(), 160, 120, 1'000'000});
    });
    ASSERT_TRUE(player->resumePlayback()) << "on unless turned off";
    EXPECT_TRUE(player->mainItems().resume->isChecked() && player->popupItems().resume->isChecked());
    play(0);
    ASSERT_TRUE(waitForState(TPlayState::psPlay));
    player->player().Seek(120'000'000);
    ASSERT_TRUE(WaitUntil([&] { return player->player().CurrentPTS() >= 120'000'000; }));
    // The window learns of the new position through events, so these run before the close that
    // stores it.
    RunEventsFor(100);
    player->close();
    // One item was played, and closing has left one file for it.
    EXPECT_EQ(StateFiles().size(), 1);

    // Another window, as after a restart: the item goes on from there, the time showing it.
    makeWindow();
    // The positions are collected from before play() on, so the first entry shows where playback
    // really began. A start at 0 followed by a seek would be caught.
    std::vector<qint64> positions;
    QObject::connect(&player->player(), &TFFPlayer::OnPosition, [&](qint64 pts) { positions.push_back(pts); });
    play(0);
    ASSERT_TRUE(WaitUntil([&] { return !positions.empty(); }));
    EXPECT_GE(positions.front(), 119'000'000) << "the first position is the resumed one";
    EXPECT_LT(positions.front(), 125'000'000);
    // The prefix accepts 120 to 129 seconds, shown as 00:02:00 to 00:02:09.
    EXPECT_TRUE(player->LabelTime->text().startsWith(QStringLiteral("00:02:0"))) << player->LabelTime->text().toStdString();

    // Stop and play starts from the beginning, as it always has; a short item never resumes.
    player->SBtnStop->click();
    ASSERT_TRUE(waitForState(TPlayState::psStop));
    positions.clear();
    player->SBtnPlay->click();
    ASSERT_TRUE(WaitUntil([&] { return !positions.empty(); }));
    // Clearing the list before the click makes this the first position of the new start; below ten
    // seconds rules out the stored two minutes.
    EXPECT_LT(positions.front(), 10'000'000);
    player->SBtnStop->click();
    ASSERT_TRUE(waitForState(TPlayState::psStop));

    // Turned off, the window neither resumes nor keeps positions.
    player->mainItems().resume->trigger();
    EXPECT_FALSE(player->resumePlayback());
    EXPECT_FALSE(player->popupItems().resume->isChecked());
    player->close();
    // The setting is read from the file after the close, and the window made next must start from
    // it.
    EXPECT_FALSE(SettingsFile().readPlayer().ResumePlayback);
    makeWindow();
    EXPECT_FALSE(player->resumePlayback()) << "the setting is kept";
    positions.clear();
    QObject::connect(&player->player(), &TFFPlayer::OnPosition, [&](qint64 pts) { positions.push_back(pts); });
    play(0);
    ASSERT_TRUE(WaitUntil([&] { return !positions.empty(); }));
    EXPECT_LT(positions.front(), 10'000'000);
    // The connection writes into a local vector, so playback is closed before that vector goes out
    // of scope.
    player->close();
}

TEST_F(PlayerWindow, ALockWipesWherePlaybackStopped)
{
    for (const QString &name : StateFiles())
        QFile::remove(StateFolder() + u'/' + name);
    {
        // The archive is written directly and not through build(), because here the main window
        // opens it and brings its own tree.
        test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
        b.item(b.root(), QStringLiteral("long.mp4"), ItemKind::Video, {LongVideo(), 32, 24, LongVideoDuration});
        b.save();
    }
    TFmMain window;
    TFmPlayer shownPlayer;
    window.setViewers(nullptr, &shownPlayer);
    // Each call opens the archive again, since both closing and locking shut it. It returns once
    // the player itself reports psPlay.
    const auto playLong = [&] {
        test::OpenArchiveIn(window, dialogs, archive.fileName, QStringLiteral("pw"));
        TArchiveBrowser &browser = *window.browser();
        browser.selectNode(browser.treeModel()->tree().root()->child(0));
        browser.panelVideo()->SBtnVideoPlay1->click();
        return WaitUntil([&] { return shownPlayer.player().PlayState() == TPlayState::psPlay; });
    };
    ASSERT_TRUE(playLong());
    shownPlayer.player().Seek(100'000'000);
    ASSERT_TRUE(WaitUntil([&] { return shownPlayer.player().CurrentPTS() >= 100'000'000; }));
    RunEventsFor(100);

    // Closed, the archive keeps where it stopped; locked, nothing is left of it.
    window.MnCloseEncryptedArchivesClick();
    EXPECT_EQ(StateFiles().size(), 1);
    ASSERT_TRUE(playLong());
    // No seek comes before this wait. Playing from 0 would need 100 seconds to get there, so only
    // a resumed position meets it.
    ASSERT_TRUE(WaitUntil([&] { return shownPlayer.player().CurrentPTS() >= 100'000'000; })) << "resumed";
    // Locking brings up a dialog that would otherwise wait for a person, so its answer is queued
    // before the trigger. The emptied queue then tells that the dialog has come and been refused.
    dialogs.dialogScripts.push_back([](QDialog &) { return int(QDialog::Rejected); });
    window.action(QStringLiteral("MnLock"))->trigger();
    ASSERT_TRUE(WaitUntil([&] { return dialogs.dialogScripts.empty(); }));
    EXPECT_FALSE(window.browser()->archiveOpen());
    // Closing the archive left one state file a moment ago, and locking must remove it.
    EXPECT_TRUE(StateFiles().isEmpty()) << StateFiles().join(u' ').toStdString();

    std::vector<qint64> positions;
    QObject::connect(&shownPlayer.player(), &TFFPlayer::OnPosition, [&](qint64 pts) { positions.push_back(pts); });
    ASSERT_TRUE(playLong());
    ASSERT_TRUE(WaitUntil([&] { return !positions.empty(); }));
    // The first position reported is the test: had anything survived the lock, it would lie near
    // 100 seconds.
    EXPECT_LT(positions.front(), 10'000'000) << "from the start after the lock";
    window.MnCloseEncryptedArchivesClick();
}

TEST_F(PlayerWindow, SubtitleMenusChooseTheStreamShownOverThePicture)
{
    build([](test::ArchiveBuilder &b) {
        b.item(b.root(), QStringLiteral("subtitled.mkv"), ItemKind::Video, {Subtitled(), 160, 120, 2'000'000});
        b.item(b.root(), QStringLiteral("plain.mp4"), ItemKind::Video, {Clip(), 160, 120, 1'000'000});
    });
    const TSubtitleOverlay *layer = player->SubtitleLayer;
    play(0);
    ASSERT_TRUE(waitForState(TPlayState::psPlay));
    // Paused, the clip can't run to its end and open the next item while the menus are checked.
    player->SBtnPause->click();
    QMenu *popup = player->popupItems().subtitles;
    QMenu *main = player->mainItems().subtitles;
    for (QMenu *menu : {popup, main}) {
        EXPECT_TRUE(menu->isEnabled());
        EXPECT_EQ(ItemTexts(menu), (QStringList{QStringLiteral("关闭字幕(&O)"), QStringLiteral("字幕1(eng)")}));
        EXPECT_TRUE(menu->actions().at(0)->isChecked()) << "off: the file marks none as default";
    }
    // Half a second lies inside the cue, so an overlay that stays hidden shows that subtitles are
    // off and not merely that no line is due.
    player->player().Seek(500'000);
    // That nothing appears can't be waited for as a condition, so the events get a fixed time in
    // which a cue could have arrived.
    RunEventsFor(300);
    EXPECT_TRUE(layer->isHidden());

    popup->actions().at(1)->trigger();
    EXPECT_TRUE(main->actions().at(1)->isChecked()) << "the twin follows";
    // The picture is stream 0 of the file, which makes the subtitles stream 1; here that happens
    // to be the action's place in the menu too.
    EXPECT_EQ(player->player().SubtitleStreamIndex(), 1);
    ASSERT_TRUE(WaitUntil([&] { return !layer->isHidden(); }));
    ASSERT_EQ(layer->cues().size(), 1u);
    EXPECT_EQ(layer->cues().front().text, QStringLiteral("SUBTITLE"));

    main->actions().at(0)->trigger();
    EXPECT_TRUE(layer->isHidden());
    EXPECT_TRUE(popup->actions().at(0)->isChecked());

    play(1);
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == 2; }));
    EXPECT_FALSE(popup->isEnabled()) << "no subtitles in the next item";
    // Only the off item is left, and the menu is disabled although it isn't empty.
    EXPECT_EQ(ItemTexts(main).size(), 1);
}

TEST_F(PlayerWindow, VolumeKeysHoldAtTheBoundsAndEscTogglesFullScreen)
{
    build(fiveKinds);
    player->show();
    player->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&*player));
    const auto &popup = player->popupItems();
    const auto &main = player->mainItems();

    ASSERT_EQ(player->audioVolume(), 128) << "no stored volume";
    QTest::keyClick(&*player, Qt::Key_F10);
    EXPECT_EQ(player->audioVolume(), 128);
    // At either bound only the popup's item turns off; the main menu's stays enabled. The checks
    // hold the two menus to this difference.
    EXPECT_FALSE(popup.volumeInc->isEnabled());
    EXPECT_TRUE(main.volumeInc->isEnabled());
    QTest::keyClick(&*player, Qt::Key_F9);
    EXPECT_EQ(player->audioVolume(), 127);
    EXPECT_EQ(player->player().AudioVolume(), 127);
    EXPECT_EQ(player->TrackBarVolume->value(), 127);
    EXPECT_TRUE(popup.volumeInc->isEnabled());

    // Setting the slider sets the volume as well, which saves pressing the key 127 times. The next
    // key then tests the lower bound.
    player->TrackBarVolume->setValue(0);
    QTest::keyClick(&*player, Qt::Key_F9);
    EXPECT_EQ(player->audioVolume(), 0);
    EXPECT_FALSE(popup.volumeDec->isEnabled());
    EXPECT_TRUE(main.volumeDec->isEnabled());

    QTest::keyClick(&*player, Qt::Key_F8);
    EXPECT_TRUE(player->audioMute());
    EXPECT_TRUE(player->player().Mute());
    EXPECT_TRUE(popup.mute->isChecked() && main.mute->isChecked());
    // Muting disables the slider but not the keys: the volume still goes from 0 to 1 below.
    EXPECT_FALSE(player->TrackBarVolume->isEnabled());
    QTest::keyClick(&*player, Qt::Key_F10);
    EXPECT_EQ(player->audioVolume(), 1) << "volume steps while muted";

    QTest::keyClick(&*player, Qt::Key_Escape);
    EXPECT_TRUE(player->isFullScreen());
    EXPECT_FALSE(player->PanelBottom->isVisible());
    EXPECT_TRUE(popup.fullScreen->isChecked() && main.fullScreen->isChecked());
    QTest::keyClick(&*player, Qt::Key_F8);
    EXPECT_FALSE(player->audioMute()) << "the keys work with the menu bar hidden";
    QTest::keyClick(&*player, Qt::Key_Escape);
    EXPECT_FALSE(player->isFullScreen());
    EXPECT_TRUE(player->PanelBottom->isVisible());
    EXPECT_FALSE(popup.fullScreen->isChecked() || main.fullScreen->isChecked());
}

TEST_F(PlayerWindow, StoredSettingsAreClampedAndWrittenBackOnClose)
{
    struct Case {
        const char *ini;
        int volume;
        bool mute;
        int topState;
    };
    // A volume outside 0 to 128 goes to the nearer bound, 500 to 128 and -3 to 0. An unknown top
    // state isn't clamped: 7 becomes 0, not 2. Settings that are missing give 128, no mute and
    // state 0.
    const Case cases[] = {
        {"", 128, false, 0},
        {"AudioVolume=500\n", 128, false, 0},
        {"AudioVolume=-3\n", 0, false, 0},
        {"AudioVolume=77\nAudioMute=true\nTopState=1\n", 77, true, 1},
        {"TopState=7\nAudioMute=0\n", 128, false, 0},
        {"TopState=2\n", 128, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        // The settings are written before the window is made, because the window takes its values
        // from them as it is constructed.
        test::WriteQuietSettings(QString::fromLatin1(c.ini));
        TFmPlayer fresh;
        EXPECT_EQ(fresh.audioVolume(), c.volume);
        EXPECT_EQ(fresh.player().AudioVolume(), c.volume);
        EXPECT_EQ(fresh.TrackBarVolume->value(), c.volume);
        EXPECT_EQ(fresh.popupItems().volumeInc->isEnabled(), c.volume < 128);
        EXPECT_EQ(fresh.popupItems().volumeDec->isEnabled(), c.volume > 0);
        EXPECT_EQ(fresh.audioMute(), c.mute);
        EXPECT_EQ(fresh.popupItems().mute->isChecked(), c.mute);
        EXPECT_EQ(fresh.mainItems().mute->isChecked(), c.mute);
        EXPECT_EQ(fresh.TrackBarVolume->isEnabled(), !c.mute);
        EXPECT_EQ(fresh.topState(), c.topState);
        // Nothing plays here, so state 1 doesn't set the flag yet; only state 2 holds the window
        // on top at all times.
        EXPECT_EQ(fresh.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.topState == 2);
        const QAction *topItem = c.topState == 2   ? fresh.mainItems().topAlways
                                 : c.topState == 1 ? fresh.mainItems().playTop
                                                   : fresh.mainItems().noTop;
        EXPECT_TRUE(topItem->isChecked());
        EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Arkelo - 视频播放器"));

        fresh.show();
        fresh.close();
        const PlayerSettings saved = SettingsFile().readPlayer();
        // This reads the ini file itself and so shows what was written: after a stored 7 the file
        // holds 0.
        QSettings raw(SettingsFilePath(), QSettings::IniFormat);
        EXPECT_EQ(raw.value(QStringLiteral("TopState")).toInt(), c.topState);
        EXPECT_EQ(saved.AudioVolume, c.volume);
        EXPECT_EQ(saved.AudioMute, c.mute);
    }
}

TEST_F(PlayerWindow, SixTimesSlowerThenNormalKeepsTheSlowRate)
{
    build(fiveKinds);
    // Items are found by object name, and the popup twin has the main item's name with a 1 added,
    // as in MnSlow6 and MnSlow61.
    const auto speedItem = [&](const char *name) {
        return player->findChild<QAction *>(QString::fromLatin1(name));
    };
    ASSERT_TRUE(speedItem("MnNormalSpeed")->isChecked());
    speedItem("MnSlow6")->trigger();
    EXPECT_EQ(player->player().SyncType(), TSyncType::stExternal);
    EXPECT_DOUBLE_EQ(player->player().PlaybackSpeed(), 1.0 / 6.0);
    EXPECT_TRUE(speedItem("MnSlow61")->isChecked()) << "the twin is checked too";
    EXPECT_FALSE(speedItem("MnNormalSpeed1")->isChecked());

    speedItem("MnNormalSpeed1")->trigger();
    EXPECT_EQ(player->player().SyncType(), TSyncType::stAudio);
    // Normal speed returns the clock to the audio but leaves the rate at 1 / 6, so the rate alone
    // doesn't tell which speed is in force; the sync type belongs to it.
    EXPECT_DOUBLE_EQ(player->player().PlaybackSpeed(), 1.0 / 6.0);
    EXPECT_TRUE(speedItem("MnNormalSpeed")->isChecked());
    EXPECT_FALSE(speedItem("MnSlow6")->isChecked());

    for (const PlaySpeed &speed : PlaySpeeds) {
        // Entries without a positive factor set no rate and are left out. The others are compared
        // exactly, as the factor must arrive unchanged.
        if (speed.factor > 0) {
            speedItem(speed.objectName)->trigger();
            EXPECT_EQ(player->player().PlaybackSpeed(), speed.factor) << speed.objectName;
        }
    }
}

TEST_F(PlayerWindow, AudioStreamMenusListTheOpenedItemsTones)
{
    build([](test::ArchiveBuilder &b) {
        b.item(b.root(), QStringLiteral("silent.mkv"), ItemKind::Video, {Silent(), 64, 48, 1'000'000});
        b.item(b.root(), QStringLiteral("tone.wav"), ItemKind::Audio, {Tone(), -1, -1, 1'000'000});
        b.item(b.root(), QStringLiteral("tones.mkv"), ItemKind::Video, {ThreeTones(), 64, 48, 1'000'000});
    });
    const QMenu *popup = player->popupItems().language;
    const QMenu *main = player->mainItems().language;
    EXPECT_FALSE(popup->isEnabled()) << "nothing opened yet";

    play(0);
    // The menus are filled from the streams of the opened file, so the wait is for the open and
    // not for playback.
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_TRUE(popup->actions().isEmpty());
    EXPECT_FALSE(popup->isEnabled());
    EXPECT_FALSE(main->isEnabled());

    play(1);
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == 2; }));
    for (const QMenu *menu : {popup, main}) {
        ASSERT_EQ(ItemTexts(menu), QStringList{QStringLiteral("语言1")});
        EXPECT_TRUE(menu->isEnabled());
        EXPECT_TRUE(menu->actions().front()->isChecked());
        // A single tone is listed and checked but can't be chosen, as there is nothing to switch
        // to.
        EXPECT_FALSE(menu->actions().front()->isEnabled());
    }

    play(2);
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == 3; }));
    const QStringList captions{QStringLiteral("语言1(eng)"), QStringLiteral("语言2(fre)"), QStringLiteral("语言3")};
    for (const QMenu *menu : {popup, main}) {
        ASSERT_EQ(ItemTexts(menu), captions);
        std::vector<int> tags;
        for (const QAction *action : menu->actions()) {
            tags.push_back(action->data().toInt());
            EXPECT_TRUE(action->isEnabled());
        }
        // The data of each action is the stream's index in the file, which skips the pictures at 0
        // and 3. The captions count the tones 1, 2, 3 instead.
        EXPECT_EQ(tags, (std::vector<int>{1, 2, 4}));
        EXPECT_TRUE(menu->actions().front()->isChecked());
    }
    EXPECT_EQ(player->player().AudioStreamIndex(), 1);

    popup->actions().at(2)->trigger();
    EXPECT_TRUE(main->actions().at(2)->isChecked());
    EXPECT_FALSE(main->actions().at(0)->isChecked());
    // The third item must select stream 4; using its place in the menu or its number would give 2
    // or 3.
    EXPECT_EQ(player->player().AudioStreamIndex(), 4);
}

TEST_F(PlayerWindow, DisplaySizesSizeTheVideoPanelToThePicture)
{
    build([](test::ArchiveBuilder &b) {
        b.item(b.root(), QStringLiteral("odd.mkv"), ItemKind::Video, {OddFrame(), 641, 361, 2'000'000});
    });
    play(0);
    ASSERT_TRUE(WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(player->PanelPlay->size(), QSize(641, 361));
    ASSERT_TRUE(WaitUntil([&] { return !player->PanelPlay->frame().isNull(); }));
    EXPECT_EQ(player->PanelPlay->pictureRect(), QRect(0, 0, 641, 361));

    // Half the height; the width stops at the window's minimum, with bars at the sides.
    player->MnSize50Click();
    // 361 / 2 is cut to 180. The width isn't compared with 320, because the window's minimum may
    // keep the panel wider.
    EXPECT_EQ(player->PanelPlay->height(), 180);
    EXPECT_EQ(player->PanelPlay->pictureRect().height(), 180);
    EXPECT_TRUE(player->mainItems().size50->isChecked());

    // Larger than the work area: cut to it and moved into it.
    const QRect work = player->screen()->availableGeometry();
    // This is a condition of the test: on a screen 1282 pixels wide or more the doubled picture
    // could fit, and the checks below would show nothing about cutting.
    ASSERT_LT(work.width(), 1282);
    player->mainItems().size200->trigger();
    EXPECT_TRUE(player->popupItems().size200->isChecked());
    // The frame is included, so the title bar and borders must lie within the work area as well.
    EXPECT_TRUE(work.contains(player->frameGeometry()));
    EXPECT_LT(player->PanelPlay->width(), 1282);

    // The defaults have to leave the maximised state before the panel can take the picture's size
    // again.
    player->showMaximized();
    player->MnDefaultClick();
    EXPECT_FALSE(player->isMaximized());
    EXPECT_EQ(player->PanelPlay->size(), QSize(641, 361));
    // The default command sets the volume to 64, unlike the 128 of a window without stored
    // settings.
    EXPECT_EQ(player->audioVolume(), 64);
}

TEST_F(PlayerWindow, APictureSizedOnlyByItsFramesSizesThePanelAtTheFirst)
{
    build([](test::ArchiveBuilder &b) {
        b.item(b.root(), QStringLiteral("frame.flv"), ItemKind::Video, {FlvFrame(), 480, 272, 2'000'000});
    });
    play(0);
    // Waiting for the open would be too early, since the size becomes known only with the first
    // frame.
    ASSERT_TRUE(WaitUntil([&] { return !player->PanelPlay->frame().isNull(); }));
    EXPECT_EQ(player->PanelPlay->size(), QSize(480, 272));
    EXPECT_EQ(player->PanelPlay->pictureRect(), QRect(0, 0, 480, 272));
}

TEST_F(PlayerWindow, FramesReachThePanelAtThePicturesSizeOnIt)
{
    build([](test::ArchiveBuilder &b) {
        b.item(b.root(), QStringLiteral("odd.mkv"), ItemKind::Video, {OddFrame(), 641, 361, 2'000'000});
    });
    play(0);
    ASSERT_TRUE(WaitUntil([&] { return !player->PanelPlay->frame().isNull(); }));
    player->MnSize50Click();
    // The picture's rectangle is used and not the panel's, which can be wider and have bars at the
    // sides.
    const QSize half = player->PanelPlay->pictureRect().size();
    ASSERT_EQ(half.height(), 180);
    EXPECT_EQ(player->PanelPlay->PaintSize(), half);
    // The size asked for changes at once, but frames converted before the change may still arrive,
    // so the panel is watched until one has the new size.
    EXPECT_TRUE(WaitUntil([&] { return player->PanelPlay->frame().size() == half; }, 3000))
        << "the frames come converted at the smaller size";
}

TEST_F(PlayerWindow, MainWindowPlaysTheSelectedItemAndClosingTheArchiveStopsIt)
{
    {
        test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
        fiveKinds(b);
        b.save();
    }
    TFmMain window;
    TFmPlayer shownPlayer;
    window.setViewers(nullptr, &shownPlayer);
    test::OpenArchiveIn(window, dialogs, archive.fileName, QStringLiteral("pw"));
    TArchiveBrowser &browser = *window.browser();
    // Row 1 is A.mp4, the first media item that fiveKinds adds.
    ArchiveNode *clip = browser.treeModel()->tree().root()->child(1);
    browser.selectNode(clip);
    browser.panelVideo()->SBtnVideoPlay1->click();
    EXPECT_TRUE(shownPlayer.isVisible());
    EXPECT_EQ(shownPlayer.node(), clip);
    ASSERT_TRUE(WaitUntil([&] { return shownPlayer.player().PlayState() == TPlayState::psPlay; }));

    // Closing is complete when the call returns, so the checks need no wait. The node came from
    // the archive's tree, so the player must have stopped and given it up by then.
    window.MnCloseEncryptedArchivesClick();
    EXPECT_FALSE(shownPlayer.isVisible());
    EXPECT_EQ(shownPlayer.node(), nullptr);
    EXPECT_EQ(shownPlayer.player().PlayState(), TPlayState::psStop);
    EXPECT_FALSE(shownPlayer.SBtnPlay->isEnabled()) << "nothing left to play";
}

} // namespace
} // namespace arkelo
