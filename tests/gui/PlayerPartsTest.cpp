// The player window's arithmetic, without a window: fitting into the work area, the channel
// hook, the slider and the state table.

#include "gui/player/AudioChannels.h"
#include "gui/player/PlayerControls.h"
#include "gui/player/PlayerWindowFit.h"

#include <gtest/gtest.h>

#include <limits>

#include <vector>

namespace arkelo {
namespace {

TEST(PlayerWindowFit, DisplaySizesAndTheWorkArea)
{
    EXPECT_EQ(TargetPictureSize({641, 361}, DisplaySize::Half), QSize(320, 180));
    EXPECT_EQ(TargetPictureSize({641, 361}, DisplaySize::Double), QSize(1282, 722));
    EXPECT_EQ(WindowSizeForPanel({400, 322}, {384, 234}, {320, 180}), QSize(336, 268));

    // A work area that does not start at the screen's corner (a panel on the left and top).
    const QRect work(100, 30, 1180, 870);
    struct Case {
        QRect window;
        QRect fitted;
    };
    const Case cases[] = {
        {{200, 100, 400, 300}, {200, 100, 400, 300}},    // fits: stays
        {{1000, 700, 400, 300}, {880, 600, 400, 300}},   // runs off right and bottom: moved in
        {{0, 0, 400, 300}, {100, 30, 400, 300}},         // above and left of it: moved in
        {{500, 500, 2000, 1200}, {100, 30, 1180, 870}},  // larger: cut to it
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitToWorkArea(c.window, work), c.fitted) << c.window.x() << ',' << c.window.y();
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
    const Case cases[] = {
        {AudioChannel::Left, 2, {1, 1, 300, 300, 5, 5}},
        {AudioChannel::Right, 2, {-2, -2, -400, -400, 6, 6}},
        {AudioChannel::Stereo, 2, stereo},
        {AudioChannel::Left, 1, stereo},
        {AudioChannel::Right, 6, stereo},
    };
    for (const Case &c : cases) {
        std::vector<int16_t> block = stereo;
        ApplyAudioChannel(c.channel, block.data(), int32_t(block.size() * 2), c.channels);
        EXPECT_EQ(block, c.expected) << int(c.channel) << " with " << c.channels << " channels";
    }
    // A trailing half frame is left alone.
    std::vector<int16_t> odd{7, 8, 9};
    ApplyAudioChannel(AudioChannel::Left, odd.data(), 6, 2);
    EXPECT_EQ(odd, (std::vector<int16_t>{7, 7, 9}));
}

TEST(PlayerControls, SliderAndTransportFollowThePlayer)
{
    EXPECT_EQ(SliderPositionFor(1'500'000, 3'000'000, 300), 150);
    EXPECT_EQ(SliderPositionFor(3'600'000'000, 7'200'000'000, 1000), 500) << "64-bit arithmetic";
    EXPECT_EQ(SliderPositionFor(4'000'000, 3'000'000, 300), 300) << "past the recorded length";
    EXPECT_FALSE(SliderPositionFor(1'000'000, -1, 300)) << "unknown length";
    EXPECT_FALSE(SliderPositionFor(-1, 3'000'000, 300));
    EXPECT_EQ(SeekTargetFor(150, 300, 3'000'000), 1'500'000);
    EXPECT_EQ(SeekTargetFor(150, 300, -1), 0);
    // A damaged record's length may be anything.
    constexpr int64_t Longest = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(SeekTargetFor(150, 300, Longest), Longest / 2);
    EXPECT_EQ(SliderPositionFor(Longest / 2, Longest, 1000), 499);

    const TransportControls paused = TransportFor(TPlayState::psPause);
    EXPECT_TRUE(*paused.play && !*paused.pause && !*paused.stop && paused.resumeHint);
    const TransportControls playing = TransportFor(TPlayState::psResume);
    EXPECT_TRUE(!*playing.play && *playing.pause && *playing.stop && !playing.resumeHint);
    for (const TPlayState untouched : {TPlayState::psStep, TPlayState::psEnd})
        EXPECT_FALSE(TransportFor(untouched).play || TransportFor(untouched).pause || TransportFor(untouched).stop);

    EXPECT_TRUE(WantsOnTop(2, TPlayState::psStop));
    EXPECT_TRUE(WantsOnTop(1, TPlayState::psResume));
    EXPECT_FALSE(WantsOnTop(1, TPlayState::psPause));
    EXPECT_FALSE(WantsOnTop(0, TPlayState::psPlay));
}

} // namespace
} // namespace arkelo
