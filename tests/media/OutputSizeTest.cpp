// Frames reach a sink converted at the size it paints them, scaled from the whole picture, and
// the frame on screen follows a new size while paused.

#include "MediaFixtures.h"
#include "core/media/FFPlayer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

namespace arkelo {
namespace {

using test::MakeMedia;
using test::WaitUntil;

// A second of 64x48, red on the left half and blue on the right: a frame scaled from the
// whole picture keeps both halves, one cut from it does not.
QString RedAndBlue()
{
    return MakeMedia(QStringLiteral("red-and-blue.mp4"),
                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("color=c=red:size=64x48:rate=10:duration=1,"
                                     "drawbox=x=32:y=0:w=32:h=48:color=blue:t=fill"),
                      QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-crf"), QStringLiteral("5"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
}

const QSize StreamSize(64, 48);

class SizedSink final : public VideoSink {
public:
    void ShowFrame(const QImage &frame, QSize sourceSize, double) override
    {
        frames.push_back(frame);
        sources.push_back(sourceSize);
    }
    QSize PaintSize() const override { return paintSize; }

    QSize paintSize;
    std::vector<QImage> frames;
    std::vector<QSize> sources;
};

bool Ended(const TFFPlayer &player)
{
    return player.PlayState() == TPlayState::psEnd;
}

// Red at a quarter of the width, blue at three quarters, half way down.
void ExpectBothHalves(const QImage &frame)
{
    const QRgb left = frame.pixel(frame.width() / 4, frame.height() / 2);
    const QRgb right = frame.pixel(frame.width() * 3 / 4, frame.height() / 2);
    EXPECT_GT(qRed(left), 180);
    EXPECT_LT(qBlue(left), 80);
    EXPECT_GT(qBlue(right), 180);
    EXPECT_LT(qRed(right), 80);
    EXPECT_EQ(qAlpha(left), 255);
}

TEST(OutputSizeTest, FramesComeAtTheSizeTheSinkPaints)
{
    struct Case {
        const char *name;
        QSize paintSize;
        QSize expected;
    };
    const Case cases[] = {
        {"no size known: the stream's own", QSize(), StreamSize},
        {"smaller", QSize(32, 24), QSize(32, 24)},
        {"the same", StreamSize, StreamSize},
        {"larger", QSize(96, 72), QSize(96, 72)},
        {"another shape", QSize(40, 48), QSize(40, 48)},
        {"out of bounds: the stream's own", QSize(20000, 10), StreamSize},
    };
    const QString media = RedAndBlue();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFFPlayer player;
        SizedSink sink;
        sink.paintSize = c.paintSize;
        player.TryOpen(media, &sink);
        ASSERT_TRUE(WaitUntil([&] { return Ended(player); }));
        ASSERT_GE(sink.frames.size(), 3u);
        // The first frame comes before the sink could tell its size.
        EXPECT_EQ(sink.frames.front().size(), StreamSize);
        for (size_t i = 1; i < sink.frames.size(); ++i)
            ASSERT_EQ(sink.frames[i].size(), c.expected) << "frame " << i;
        for (const QSize &source : sink.sources)
            ASSERT_EQ(source, StreamSize);
        ExpectBothHalves(sink.frames.back());
    }
}

TEST(OutputSizeTest, APausedFrameComesAgainAtANewSize)
{
    TFFPlayer player;
    SizedSink sink;
    player.TryOpen(RedAndBlue(), &sink, true);
    ASSERT_TRUE(WaitUntil([&] { return !sink.frames.empty(); }));
    EXPECT_EQ(sink.frames.back().size(), StreamSize);

    sink.paintSize = QSize(24, 18);
    player.UpdateScreenPosition();
    ASSERT_TRUE(WaitUntil([&] { return sink.frames.back().size() == sink.paintSize; }, 5000));
    EXPECT_EQ(player.PlayState(), TPlayState::psPause);
    EXPECT_EQ(player.CurrentPTS(), 0);
    ExpectBothHalves(sink.frames.back());
}

} // namespace
} // namespace arkelo
