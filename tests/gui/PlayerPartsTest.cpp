// The player window's arithmetic, without a window: fitting into the work area, the channel
// hook, the slider and the state table, the subtitle menu's items and where subtitles land.

#include "gui/player/AudioChannels.h"
#include "gui/player/PlayerControls.h"
#include "gui/player/PlayerWindowFit.h"
#include "gui/player/SubtitleOverlay.h"
#include "gui/player/SubtitleStreamMenu.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <limits>

#include <vector>

namespace arkelo {
namespace {

TEST(PlayerWindowFit, DisplaySizesAndTheWorkArea)
{
    // Halving drops the remainder: 641 / 2 gives 320 and 361 / 2 gives 180.
    EXPECT_EQ(TargetPictureSize({641, 361}, DisplaySize::Half), QSize(320, 180));
    EXPECT_EQ(TargetPictureSize({641, 361}, DisplaySize::Double), QSize(1282, 722));
    // What surrounds the panel stays constant: 400 - 384 = 16 across and 322 - 234 = 88 down. The
    // new panel size plus these gives 336 x 268.
    EXPECT_EQ(WindowSizeForPanel({400, 322}, {384, 234}, {320, 180}), QSize(336, 268));

    // A work area that does not start at the screen's corner (a panel on the left and top).
    const QRect work(100, 30, 1180, 870);
    struct Case {
        QRect window;
        QRect fitted;
    };
    // The area ends at 1280 and 900. The second window would reach 1400 and 1000, so its left
    // becomes 1280 - 400 = 880 and its top 900 - 300 = 600, with its size kept. Only a window
    // larger than the area is resized.
    const Case cases[] = {
        {{200, 100, 400, 300}, {200, 100, 400, 300}},    // fits: stays
        {{1000, 700, 400, 300}, {880, 600, 400, 300}},   // runs off right and bottom: moved in
        {{0, 0, 400, 300}, {100, 30, 400, 300}},         // above and left of it: moved in
        {{500, 500, 2000, 1200}, {100, 30, 1180, 870}},  // larger: cut to it
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitToWorkArea(c.window, work), c.fitted) << c.window.x() << ',' << c.window.y();
    // Half the free space is added to the area's own origin: 100 + (1180 - 580) / 2 = 400 and 30 +
    // (870 - 270) / 2 = 330.
    EXPECT_EQ(CentreInWorkArea({580, 270}, work), QRect(400, 330, 580, 270));
}

TEST(AudioChannels, OneSideIsHeardOnBothOnlyInStereoBlocks)
{
    const std::vector<int16_t> stereo{1, -2, 300, -400, 5, 6};
    struct Case {
        AudioChannel channel;
        int32_t channels;
        std::vector<int16_t> expected;
    };
    // Samples alternate left and right, so the block holds three stereo frames and the chosen
    // sample of each overwrites its partner. With 1 or 6 channels the pairs mean something else,
    // and the block must come back unchanged.
    const Case cases[] = {
        {AudioChannel::Left, 2, {1, 1, 300, 300, 5, 5}},
        {AudioChannel::Right, 2, {-2, -2, -400, -400, 6, 6}},
        {AudioChannel::Stereo, 2, stereo},
        {AudioChannel::Left, 1, stereo},
        {AudioChannel::Right, 6, stereo},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> block = stereo;
        // The length is in bytes, two for each sample, hence size() * 2.
        ApplyAudioChannel(c.channel, block.data(), int32_t(block.size() * 2), c.channels);
        EXPECT_EQ(block, c.expected) << int(c.channel) << " with " << c.channels << " channels";
    }
    // A trailing half frame is left alone.
    std::vector<int16_t> odd{7, 8, 9};
    // Six bytes are one whole frame of four and half of another, so 9 has no partner and stays.
    ApplyAudioChannel(AudioChannel::Left, odd.data(), 6, 2);
    EXPECT_EQ(odd, (std::vector<int16_t>{7, 7, 9}));
}

TEST(PlayerControls, SliderAndTransportFollowThePlayer)
{
    EXPECT_EQ(SliderPositionFor(1'500'000, 3'000'000, 300), 150);
    // Both times exceed a signed 32-bit number even before they are multiplied by the slider's
    // range.
    EXPECT_EQ(SliderPositionFor(3'600'000'000, 7'200'000'000, 1000), 500) << "64-bit arithmetic";
    EXPECT_EQ(SliderPositionFor(4'000'000, 3'000'000, 300), 300) << "past the recorded length";
    EXPECT_FALSE(SliderPositionFor(1'000'000, -1, 300)) << "unknown length";
    EXPECT_FALSE(SliderPositionFor(-1, 3'000'000, 300));
    EXPECT_EQ(SeekTargetFor(150, 300, 3'000'000), 1'500'000);
    // With an unknown length no target can be worked out from the slider, so the seek goes to the
    // start.
    EXPECT_EQ(SeekTargetFor(150, 300, -1), 0);
    // A damaged record's length may be anything.
    constexpr int64_t Longest = std::numeric_limits<int64_t>::max();
    // Multiplying the length by 150 first would overflow 64 bits, so the helper must reach the
    // half without that product.
    EXPECT_EQ(SeekTargetFor(150, 300, Longest), Longest / 2);
    // The largest value is odd, so half of it, rounded down, lies just under the middle; 499.99 is
    // cut to 499.
    EXPECT_EQ(SliderPositionFor(Longest / 2, Longest, 1000), 499);

    // Each button entry may be empty as well as true or false. The dereferences read a setting,
    // while the loop below tests for presence: psStep and psEnd carry no setting for any of the
    // three.
    const TransportControls paused = TransportFor(TPlayState::psPause);
    EXPECT_TRUE(*paused.play && !*paused.pause && !*paused.stop && paused.resumeHint);
    const TransportControls playing = TransportFor(TPlayState::psResume);
    EXPECT_TRUE(!*playing.play && *playing.pause && *playing.stop && !playing.resumeHint);
    for (const TPlayState untouched : {TPlayState::psStep, TPlayState::psEnd})
        EXPECT_FALSE(TransportFor(untouched).play || TransportFor(untouched).pause || TransportFor(untouched).stop);

    // Mode 2 wants the window on top even when stopped, mode 1 while something plays but not while
    // paused, and mode 0 not even during play.
    EXPECT_TRUE(WantsOnTop(2, TPlayState::psStop));
    EXPECT_TRUE(WantsOnTop(1, TPlayState::psResume));
    EXPECT_FALSE(WantsOnTop(1, TPlayState::psPause));
    EXPECT_FALSE(WantsOnTop(0, TPlayState::psPlay));
}

TEST(SubtitleStreamMenu, OffFirstThenEachSubtitleStreamNumbered)
{
    // Streams 1 and 3 are subtitles. Captions count subtitle streams only, so stream 3 is number
    // 2, while the stored index stays that of the file. The language on stream 2 must not show up,
    // as it isn't a subtitle.
    const std::vector<SubtitleFacts> streams = {
        {false, QString()}, {true, QStringLiteral("eng")}, {false, QStringLiteral("fre")}, {true, QString()}};
    const std::vector<SubtitleStreamItem> items = SubtitleStreamItems(streams);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].stream, -1);
    EXPECT_EQ(items[1].caption, QStringLiteral("字幕1(eng)"));
    EXPECT_EQ(items[1].stream, 1);
    EXPECT_EQ(items[2].caption, QStringLiteral("字幕2"));
    EXPECT_EQ(items[2].stream, 3);
    EXPECT_EQ(SubtitleStreamItems({{false, QString()}}).size(), 1u) << "only off without subtitles";
}

TEST(SubtitleOverlay, PicturesScaleFromTheirAreaOntoThePictureShown)
{
    struct Case {
        const char *name;
        QRect place;
        QSize area;
        QRect picture;
        QRect expected;
    };
    // In the second row the scale is 360 / 720, a half: left 100 becomes 50, and top 400 becomes
    // 200 plus the picture's own top of 30. An empty area has no scale to divide by and gives an
    // empty rectangle.
    const Case cases[] = {
        {"same size", {10, 20, 30, 40}, {720, 480}, {0, 0, 720, 480}, {10, 20, 30, 40}},
        {"halved, offset by letterboxing", {100, 400, 200, 40}, {720, 480}, {0, 30, 360, 240}, {50, 230, 100, 20}},
        {"no area", {1, 1, 2, 2}, {}, {0, 0, 100, 100}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SubtitlePictureRect(c.place, c.area, c.picture), c.expected);
    }
    EXPECT_LT(SubtitleTextPixelSize(240), SubtitleTextPixelSize(1080));
    EXPECT_GE(SubtitleTextPixelSize(10), 12) << "legible on a small window";
}

// The overlay drawn over black: where it put light pixels.
QRect LitArea(TSubtitleOverlay &overlay)
{
    QImage canvas(overlay.size(), QImage::Format_RGB32);
    canvas.fill(Qt::black);
    overlay.render(&canvas);
    QRect lit;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // Only pixels lighter than middle grey count, which leaves out faint smoothed edges.
            // If none is found, the rectangle stays null and isEmpty() is true.
            if (qGray(canvas.pixel(x, y)) > 128)
                lit |= QRect(x, y, 1, 1);
        }
    }
    return lit;
}

TEST(SubtitleOverlay, TextSitsLowInThePictureAndPicturesWhereTheyArePlaced)
{
    QWidget panel;
    panel.resize(400, 300);
    panel.show();
    const QRect picture(0, 50, 400, 200);  // letterboxed
    // The overlay is a stack object with the panel as parent. Declared after the panel, it is
    // destroyed first and leaves the parent's child list; in the other order the panel would
    // delete it. The callback reads picture by reference, so that must outlive it too.
    TSubtitleOverlay overlay(&panel, [&] { return picture; });
    EXPECT_EQ(overlay.geometry(), panel.rect());
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(overlay.isHidden()) << "nothing to show";

    SubtitleCue text;
    text.text = QStringLiteral("Hello\nthere");
    overlay.setCues({text});
    EXPECT_FALSE(overlay.isHidden());
    const QRect lines = LitArea(overlay);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(picture.contains(lines)) << "inside the picture, not on its bars";
    EXPECT_GT(lines.top(), picture.center().y()) << "in its lower half";
    // The tolerance allows for letter shapes, whose lit pixels needn't be symmetrical.
    EXPECT_LT(std::abs(lines.center().x() - picture.center().x()), 8) << "centred";

    SubtitleCue shape;
    shape.picture = QImage(20, 10, QImage::Format_ARGB32);
    shape.picture.fill(qRgba(255, 255, 255, 255));
    shape.place = QRect(40, 20, 20, 10);
    shape.area = QSize(200, 100);
    overlay.setCues({shape});
    // The 200 x 100 area is doubled onto the 400 x 200 picture: left 40 * 2 = 80, top 20 * 2 + 50
    // = 90, size 40 x 20.
    EXPECT_EQ(LitArea(overlay), QRect(80, 90, 40, 20));

    overlay.setCues({});
    EXPECT_TRUE(overlay.isHidden());
    panel.resize(500, 320);
    EXPECT_EQ(overlay.geometry(), panel.rect()) << "follows the panel";
}

} // namespace
} // namespace arkelo
