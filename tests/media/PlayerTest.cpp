/*
 * Drives a TFFPlayer through its public calls and signals against small generated clips, and
 * checks the positions, states, pictures, subtitles and sound that come back. The clips identify
 * their own content: a grey level gives the frame number, a tone's loudness gives the channel or
 * the stream. A Recorder subscribes to the player's signals and is also passed to it as the
 * picture sink, so a test acts, waits with WaitUntil or RunEventsFor, and then reads the record.
 * Sound is observed through the audio hook, which runs on the audio thread and therefore writes to
 * atomics. Custom inputs count or stall their calls to show how a stop releases them, and the last
 * group plays items out of an archive through ItemInput.
 */
#include "ArchiveFixtures.h"
#include "MediaFixtures.h"
#include "core/archive/ArchiveFile.h"
#include "core/import/ImportBatch.h"
#include "core/media/FFPlayer.h"
#include "core/media/ItemInput.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>

namespace arkelo {
namespace {

using test::MakeMedia;
using test::WaitUntil;
using test::ScratchPath;

// The player's times are in microseconds, so 3 * Second is 3'000'000 and one frame at 25 a second
// lasts Second / 25, or 40'000.
constexpr int64_t Second = 1'000'000;

// Lets ffmpeg arguments be written as plain literals. They are read as Latin-1, so an argument
// with other characters, such as a path, has to be added as a QString instead, as WithSubtitles
// does.
QStringList Args(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromLatin1(item);
    return list;
}

// Three seconds of test picture at 160x120 with a 440 Hz tone: H.264 and AAC in MP4.
QString Movie()
{
    // 25 frames a second for 3 seconds make the 75 frames that NullOutputCountsEveryFrame expects,
    // and other tests rely on the 40 ms frame time and the 160x120 size. A change to rate, size or
    // duration has to be carried over to them.
    return MakeMedia(QStringLiteral("movie.mp4"),
                     Args({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=3", "-c:v", "libx264", "-g", "12", "-pix_fmt", "yuv420p",
                           "-c:a", "aac", "-shortest"}));
}

// Frame n is grey level 7n, ten frames a second, a keyframe each second: a picture on screen
// tells which frame it is.
QString CountingFrames()
{
    // The last of the 30 frames has level 7 * 29 = 203, still below video white at 235. The low
    // -crf keeps the coding loss small enough for FrameNumber to tell neighbouring levels apart.
    return MakeMedia(QStringLiteral("counting.mp4"),
                     Args({"-f", "lavfi", "-i", "nullsrc=size=64x48:rate=10:duration=3,geq=lum=7*N:cb=128:cr=128",
                           "-c:v", "libx264", "-g", "10", "-crf", "5", "-pix_fmt", "yuv420p"}));
}

// Reads one pixel in the middle, which is enough because each counting frame is a single flat
// grey. The lowest possible result is 2, since grey 0 gives 16 / 7, so frames 0 to 2 can't be told
// apart and the tests compare only later ones.
int FrameNumber(const QImage &frame)
{
    // Maps full-range grey back to video range, where black is 16 and white 235. Frame 10 has
    // level 70 and shows as grey 63; 63 * 219 / 255 + 16 is 70.1, and a seventh of that rounds to
    // 10. Steps of 7 leave about 3 levels of slack either way.
    const double luma = qGray(frame.pixel(frame.width() / 2, frame.height() / 2)) * 219.0 / 255.0 + 16.0;
    return qRound(luma / 7.0);
}

// The counting frames with a SubRip subtitle stream, in Matroska as ASS events (markup and
// line breaks included); the stream marked as the default one or not.
QString WithSubtitles(bool markedDefault)
{
    // Written as SubRip first, because ffmpeg takes it as a second input and converts it to ASS
    // while it builds the Matroska file.
    const QString lines = ScratchPath(QStringLiteral("lines.srt"));
    QFile srt(lines);
    EXPECT_TRUE(srt.open(QIODevice::WriteOnly));
    // The subtitle tests seek to points inside and between these two spans, and expect the italics
    // markup gone and the line break kept. Changing a time or a text here means changing the
    // expected values there.
    srt.write("1\n00:00:00,500 --> 00:00:01,200\nfirst line\n\n"
              "2\n00:00:01,500 --> 00:00:02,500\n<i>second</i> line\nin two\n\n");
    // Closing writes out the buffered text, so the whole file is on disk before ffmpeg reads it.
    srt.close();
    // The two variants get different names so that both can exist side by side. Mapping input 0
    // before input 1 makes the picture stream 0 and the subtitles stream 1, the indexes the tests
    // use. The passthrough mode makes the muxer write the default flag just as the disposition
    // says; when it infers the flag, it would mark the only subtitle stream as default even with
    // disposition 0.
    return MakeMedia(markedDefault ? QStringLiteral("subtitled-default.mkv") : QStringLiteral("subtitled.mkv"),
                     QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("nullsrc=size=64x48:rate=10:duration=3,geq=lum=7*N:cb=128:cr=128"),
                                 QStringLiteral("-i"), lines, QStringLiteral("-map"), QStringLiteral("0"),
                                 QStringLiteral("-map"), QStringLiteral("1"), QStringLiteral("-c:v"),
                                 QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                 QStringLiteral("-c:s"), QStringLiteral("ass"), QStringLiteral("-metadata:s:s:0"),
                                 QStringLiteral("language=eng"), QStringLiteral("-disposition:s:0"),
                                 markedDefault ? QStringLiteral("default") : QStringLiteral("0"),
                                 QStringLiteral("-default_mode"), QStringLiteral("passthrough")});
}

// One segment of a Blu-ray subtitle stream: its header, at `pts90k` (90 kHz), and `data`.
QByteArray PgsSegment(uint32_t pts90k, uint8_t type, const QByteArray &data)
{
    // The numbers in the header are big-endian, so the highest byte goes first. A time of 90000,
    // one second, is 0x00015F90 and becomes the bytes 00 01 5F 90.
    QByteArray segment("PG");
    for (const int shift : {24, 16, 8, 0})
        segment += char((pts90k >> shift) & 0xff);
    segment += QByteArray(4, '\0');  // decoding time
    segment += char(type);
    // The length has two bytes, so `data` can hold at most 65535 bytes; a longer one would be
    // written with a length that doesn't match.
    segment += char((data.size() >> 8) & 0xff);
    segment += char(data.size() & 0xff);
    return segment + data;
}

// Takes ints so that values from 128 to 255 can be listed without a cast each; a braced list of
// char would reject them as narrowing. Only the low eight bits of each value are kept.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes += char(value);
    return bytes;
}

// The counting frames with a Blu-ray (picture) subtitle stream marked as the default: a white
// 20x10 box at (8, 30) of the 64x48 picture from the start, taken away at 1 s.
QString WithPictureSubtitles()
{
    const QString supPath = ScratchPath(QStringLiteral("box.sup"));
    QFile sup(supPath);
    EXPECT_TRUE(sup.open(QIODevice::WriteOnly));
    constexpr uint8_t Composition = 0x16, Window = 0x17, Palette = 0x14, Object = 0x15, End = 0x80;
    // The box's position and size are repeated in the segments below and in the QRect that
    // PictureSubtitlesComeWithTheirPlaceUntilTakenAway expects, so they have to change together.
    const QByteArray window = Bytes({1, 0, 0, 8, 0, 30, 0, 20, 0, 10});
    QByteArray lines;
    for (int y = 0; y < 10; ++y)
        lines += Bytes({0, 0x80 | 20, 1, 0, 0});  // 20 pixels of colour 1, then the line's end
    // The length counts the four bytes of width and height as well as the pixel lines: ten lines
    // of five bytes give 4 + 50 = 54. It is then split over three bytes, here 0, 0 and 54.
    const int objectLength = 4 + int(lines.size());
    sup.write(PgsSegment(0, Composition, Bytes({0, 64, 0, 48, 0x10, 0, 0, 0x80, 0, 0, 1, 0, 0, 0, 0, 0, 8, 0, 30})));
    sup.write(PgsSegment(0, Window, window));
    sup.write(PgsSegment(0, Palette, Bytes({0, 0, 1, 235, 128, 128, 255})));
    sup.write(PgsSegment(0, Object, Bytes({0, 0, 0, 0xc0, (objectLength >> 16) & 0xff, (objectLength >> 8) & 0xff,
                                               objectLength & 0xff, 0, 20, 0, 10}) + lines));
    sup.write(PgsSegment(0, End, {}));
    // 90000 ticks of the 90 kHz clock are one second. This composition is shorter than the first
    // because it places no object, and that is what takes the box off the screen.
    sup.write(PgsSegment(90000, Composition, Bytes({0, 64, 0, 48, 0x10, 0, 1, 0, 0, 0, 0})));
    sup.write(PgsSegment(90000, Window, window));
    sup.write(PgsSegment(90000, End, {}));
    sup.close();
    // The subtitle stream is copied and not re-encoded, so the player gets the segments built
    // above. As in WithSubtitles, the mapping order makes the subtitles stream 1.
    return MakeMedia(QStringLiteral("box-subtitled.mkv"),
                     QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("nullsrc=size=64x48:rate=10:duration=3,geq=lum=7*N:cb=128:cr=128"),
                                 QStringLiteral("-f"), QStringLiteral("sup"), QStringLiteral("-i"), supPath,
                                 QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
                                 QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                                 QStringLiteral("yuv420p"), QStringLiteral("-c:s"), QStringLiteral("copy"),
                                 QStringLiteral("-disposition:s:0"), QStringLiteral("default")});
}

// The left side at half scale, the right at a tenth.
QString TwoSides()
{
    // The bar in the expression separates the channels, which gives a stereo file. It has no
    // picture stream, so the tests also use it for sound-only playback, where the reported size is
    // 0x0.
    return MakeMedia(QStringLiteral("sides.wav"),
                     Args({"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)|0.1*sin(2*PI*440*t):s=48000:d=2"}));
}

// A picture and three tones of different loudness (0.2, 0.5, 0.8), each with a language.
QString ThreeLanguages()
{
    // PCM keeps the peaks as generated. The loudness steps of 0.3 are well above the tolerance of
    // 0.05 in Near, so a peak matches one stream only. The streams are mapped picture first, so
    // the audio streams don't start at index 0.
    return MakeMedia(QStringLiteral("languages.mkv"),
                     Args({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=4", "-f", "lavfi", "-i",
                           "aevalsrc=0.2*sin(2*PI*440*t):s=48000:d=4", "-f", "lavfi", "-i",
                           "aevalsrc=0.5*sin(2*PI*440*t):s=48000:d=4", "-f", "lavfi", "-i",
                           "aevalsrc=0.8*sin(2*PI*440*t):s=48000:d=4", "-map", "0", "-map", "1", "-map", "2", "-map",
                           "3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-metadata:s:a:0",
                           "language=eng", "-metadata:s:a:1", "language=fre", "-metadata:s:a:2", "language=ger"}));
}

// The condition is never true, so the wait always lasts the full time. The tests use it to give an
// unwanted frame or signal the chance to show up before they check that none did.
void RunEventsFor(int milliseconds)
{
    WaitUntil([] { return false; }, milliseconds);
}

// What a player told, in order.
class Recorder : public VideoSink {
public:
    // Subscribes as soon as it is built, so it has to be created before TryOpen for the record to
    // hold the signals from the start. The vectors have no lock, unlike the atomics in HookPeaks,
    // and rely on being filled and read on one thread.
    explicit Recorder(TFFPlayer &player)
    {
        QObject::connect(&player, &TFFPlayer::OnFileOpen, [this](qint64 length, int width, int height) {
            ++opened;
            duration = length;
            frameWidth = width;
            frameHeight = height;
        });
        QObject::connect(&player, &TFFPlayer::OnOpenFailed, [this] { ++failed; });
        QObject::connect(&player, &TFFPlayer::OnPosition, [this](qint64 pts) { positions.push_back(pts); });
        QObject::connect(&player, &TFFPlayer::OnState, [this](TPlayState state) { states.push_back(state); });
    }
    void ShowFrame(const QImage &frame, QSize, double) override { frames.push_back(frame); }

    // Looks at the newest state only, so an end that is followed by another state, such as that of
    // a second open, no longer counts.
    bool Ended() const { return !states.empty() && states.back() == TPlayState::psEnd; }
    // Covers both outcomes, so that a failed open ends a wait at once instead of running into its
    // timeout. A test that cares which one it was has to check Ended or `failed` afterwards.
    bool Finished() const { return Ended() || failed > 0; }

    int opened = 0;
    int failed = 0;
    qint64 duration = 0;
    // Starts at -1 because 0 is a real report: sound without a picture opens with a size of 0x0.
    int frameWidth = -1;
    int frameHeight = -1;
    std::vector<qint64> positions;
    std::vector<TPlayState> states;
    std::vector<QImage> frames;
};

// The largest magnitude the hook saw on each channel, and in the newest block.
struct HookPeaks {
    // Atomics, because the hook writes them on the audio thread while the test polls them from its
    // own.
    std::atomic<int> channels{0};
    std::atomic<int> left{0};
    std::atomic<int> right{0};
    std::atomic<int> lastBlock{0};

    // The returned handler keeps a pointer to this object, so the object has to outlive the player
    // that calls the handler.
    AudioHookHandler Handler()
    {
        return [this](int64_t, int16_t *samples, int32_t bytes, int32_t, int32_t count) {
            channels = count;
            int block = 0;
            // `bytes` counts bytes over all channels and a sample has two of them, so half of it
            // is the number of samples in the block.
            for (int32_t i = 0; i < bytes / 2; ++i) {
                // Widened to int before the magnitude is taken, since that of -32768 doesn't fit
                // in 16 bits.
                const int magnitude = std::abs(int{samples[i]});
                block = std::max(block, magnitude);
                // Stereo samples alternate left, right, so odd indexes are the right channel. With
                // any other channel count all samples go to `left`, which is where the peak of a
                // mono stream ends up.
                std::atomic<int> &side = count == 2 && i % 2 == 1 ? right : left;
                if (magnitude > side)
                    side = magnitude;
            }
            // Replaced by each block, not raised to a maximum, so it can fall again. That lets a
            // test see a switch from a loud stream to a quieter one, which `left` and `right`
            // would hide.
            lastBlock = block;
        };
    }
};

// Accepts a peak within 5 percent of full scale. For 0.5 the target is 16383.5 and the values
// 14746 to 18021 pass.
bool Near(int value, double scale)
{
    return std::abs(value - scale * 32767) < 0.05 * 32767;
}

TEST(PlayerTest, PlaysToTheEndWithPositionsInOrder)
{
    struct Case {
        const char *name;
        QString path;
        int width;
        int height;
        int64_t duration;
    };
    const Case cases[] = {{"video and sound", Movie(), 160, 120, 3 * Second}, {"sound only", TwoSides(), 0, 0, 2 * Second}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFFPlayer player;
        Recorder recorder(player);
        player.TryOpen(c.path, &recorder);
        ASSERT_TRUE(WaitUntil([&] { return recorder.Finished(); }));
        EXPECT_EQ(recorder.opened, 1);
        EXPECT_EQ(recorder.frameWidth, c.width);
        EXPECT_EQ(recorder.frameHeight, c.height);
        EXPECT_LT(std::abs(recorder.duration - c.duration), Second / 10) << recorder.duration;
        ASSERT_FALSE(recorder.positions.empty());
        EXPECT_TRUE(std::is_sorted(recorder.positions.begin(), recorder.positions.end()));
        // The last position is where the last frame or sound block starts, which lies before the
        // end of the file, hence half a second of slack.
        EXPECT_GT(recorder.positions.back(), c.duration - Second / 2);
        EXPECT_EQ(recorder.states.front(), TPlayState::psPlay);
        // Pictures must arrive exactly when the file has a picture stream; the sound-only case has
        // width 0 and must show none.
        EXPECT_EQ(recorder.frames.empty(), c.width == 0);
        for (const QImage &frame : recorder.frames)
            ASSERT_EQ(frame.size(), QSize(c.width, c.height));
    }
}

TEST(PlayerTest, SeekShowsTheFrameOnScreenAtTheTarget)
{
    TFFPlayer player;
    Recorder recorder(player);
    // The last argument opens the file paused: the first picture is shown and the state is
    // psPause, so later frames come only from the seeks.
    player.TryOpen(CountingFrames(), &recorder, true);
    ASSERT_TRUE(WaitUntil([&] { return !recorder.frames.empty(); }));
    EXPECT_EQ(player.PlayState(), TPlayState::psPause);
    // Targets between frames, on a frame, right after a keyframe and just before one.
    const std::pair<int64_t, int> targets[] = {{2'450'000, 24}, {1'000'000, 10}, {350'000, 3}, {1'990'000, 19}};
    // A frame stays on screen for 100'000 units, so the expected one is the target divided by that
    // and rounded down: 2'450'000 gives 24, and 1'990'000 gives 19 although the keyframe 20 is
    // nearer.
    for (const auto &[target, frame] : targets) {
        SCOPED_TRACE(target);
        // Cleared before the seek, so the wait below can't be satisfied by a picture from the
        // round before.
        recorder.frames.clear();
        player.Seek(target);
        ASSERT_TRUE(WaitUntil([&] { return !recorder.frames.empty(); }));
        // Leaves time for a second frame to arrive, which the count below would then catch.
        RunEventsFor(100);
        ASSERT_EQ(recorder.frames.size(), 1u);  // paused: the target's frame and no other
        EXPECT_EQ(FrameNumber(recorder.frames.front()), frame);
        // The position is the shown frame's own time and not the target asked for: a seek to
        // 2'450'000 reports 2'400'000.
        EXPECT_EQ(player.CurrentPTS(), frame * Second / 10);
    }
}

// One step and the frame it shows: one new frame, and the step state. A step from playback
// may also let through the frame that was already due when it paused.
int StepOnce(TFFPlayer &player, Recorder &recorder, bool forward)
{
    // Has to be read before StepFrame, which changes the state to psStep.
    const bool running = player.PlayState() == TPlayState::psPlay || player.PlayState() == TPlayState::psResume;
    recorder.frames.clear();
    player.StepFrame(forward);
    EXPECT_EQ(player.PlayState(), TPlayState::psStep);
    // The value -1 stands for no frame in time. FrameNumber can't return it, so it fails each
    // caller's comparison.
    if (!WaitUntil([&] { return !recorder.frames.empty(); }, 5000))
        return -1;
    RunEventsFor(60);
    EXPECT_LE(recorder.frames.size(), running ? 2u : 1u) << "a step shows one frame and holds";
    // Takes the newest frame, because a frame that was already due at the pause may come before
    // the one the step shows.
    return FrameNumber(recorder.frames.back());
}

TEST(PlayerTest, StepsLandOnConsecutiveFramesBothWays)
{
    TFFPlayer player;
    Recorder recorder(player);
    player.TryOpen(CountingFrames(), &recorder, true);
    ASSERT_TRUE(WaitUntil([&] { return !recorder.frames.empty(); }));
    player.Seek(800'000);
    // The opening picture is already in the record, so a frame alone proves nothing; the position
    // shows that the seek has arrived.
    ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() == 800'000 && !recorder.frames.empty(); }));
    RunEventsFor(100);
    // Forward over the keyframe at 10, back over it again, and back past the first keyframe.
    struct Run {
        bool forward;
        int steps;
        int from;
    };
    // Each run starts where the one before it ended: 8 to 12, back to 7, on to 8, back to 6. A
    // changed step count therefore shifts the `from` of the following run.
    const Run runs[] = {{true, 4, 8}, {false, 5, 12}, {true, 1, 7}, {false, 2, 8}};
    for (const Run &run : runs) {
        for (int i = 1; i <= run.steps; ++i) {
            const int expected = run.from + (run.forward ? i : -i);
            SCOPED_TRACE(expected);
            ASSERT_EQ(StepOnce(player, recorder, run.forward), expected);
            EXPECT_EQ(player.CurrentPTS(), expected * Second / 10);
        }
    }
    // The runs add up to 4 + 5 + 1 + 2 = 12 steps. Each one reports psStep again, even when the
    // player was already in that state.
    EXPECT_EQ(std::count(recorder.states.begin(), recorder.states.end(), TPlayState::psStep), 12);
}

TEST(PlayerTest, AStepPausesPlaybackAndResumeGoesOnFromTheStep)
{
    struct Case {
        const char *name;
        QString path;
    };
    const Case cases[] = {{"picture only", CountingFrames()}, {"picture and sound", Movie()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFFPlayer player;
        Recorder recorder(player);
        player.TryOpen(c.path, &recorder);
        ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() > Second / 2; }));
        // The frame number isn't used here, since Movie shows a test picture whose grey levels
        // don't count frames. What matters is the position it leaves behind.
        StepOnce(player, recorder, true);
        const int64_t stepped = player.CurrentPTS();
        RunEventsFor(300);
        EXPECT_EQ(player.CurrentPTS(), stepped) << "held after the step";
        player.Pause();
        EXPECT_EQ(player.PlayState(), TPlayState::psStep) << "already still";
        // A stepped player counts as still, so the toggle resumes it just as it would from a
        // pause.
        player.TogglePause();
        EXPECT_EQ(recorder.states.back(), TPlayState::psResume);
        ASSERT_TRUE(WaitUntil([&] { return recorder.Finished(); }));
        EXPECT_TRUE(recorder.Ended());
    }
}

TEST(PlayerTest, SoundResumesAtTheSteppedPicture)
{
    // The sound's blocks once playback resumes, on the audio thread.
    std::atomic<bool> resumed{false};
    // These atomics are declared before the player so that they outlive its audio thread, which
    // reads and writes them in the hook.
    std::atomic<int64_t> stepped{0};
    std::atomic<int> blocks{0};
    std::atomic<int> blocksBehind{0};
    TFFPlayer player;
    Recorder recorder(player);
    player.OnAudioHook = [&](int64_t pts, int16_t *, int32_t, int32_t, int32_t) {
        if (!resumed)
            return;
        ++blocks;
        // A block counts as behind when it starts more than a tenth of a second before the stepped
        // picture. Sound that went on from the place of the pause would be about 0.8 s behind, 20
        // frames at 25 a second.
        if (pts < stepped - Second / 10)
            ++blocksBehind;
    };
    player.SetAudioHook(true);
    player.TryOpen(Movie(), &recorder);
    ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() > Second / 2; }));
    // Twenty frames at 25 a second: far more than the sound holds in its buffers.
    for (int i = 0; i < 20; ++i)
        ASSERT_GE(StepOnce(player, recorder, true), 0);
    // Stored before `resumed` is set. The hook tests `resumed` first, so once it sees true it also
    // sees this position and not the initial 0.
    stepped = player.CurrentPTS();
    resumed = true;
    player.Resume();
    ASSERT_TRUE(WaitUntil([&] { return blocks >= 10; }));
    EXPECT_LE(blocksBehind, 1) << "one block may have been under way";
}

TEST(PlayerTest, NoStepWithoutAPicture)
{
    TFFPlayer player;
    Recorder recorder(player);
    player.StepFrame();
    EXPECT_EQ(player.PlayState(), TPlayState::psStop);
    player.TryOpen(TwoSides(), &recorder);
    ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() > Second / 4; }));
    // Sound is playing but there is no picture to step to, so the call must leave the playback
    // running and report no psStep.
    player.StepFrame();
    EXPECT_EQ(player.PlayState(), TPlayState::psPlay);
    EXPECT_TRUE(std::find(recorder.states.begin(), recorder.states.end(), TPlayState::psStep) == recorder.states.end());
}

// Keeps the order in which the player lists the cues, so a comparison with an expected list also
// checks that order.
QStringList ShownTexts(const TFFPlayer &player)
{
    QStringList texts;
    for (const SubtitleCue &cue : player.ShownSubtitles())
        texts << cue.text;
    return texts;
}

TEST(PlayerTest, SubtitlesShowAtTheirTimesFromTheStreamChosen)
{
    struct Case {
        const char *name;
        bool markedDefault;
    };
    const Case cases[] = {{"marked default: on from the open", true}, {"not marked: off until chosen", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFFPlayer player;
        Recorder recorder(player);
        int changes = 0;
        QObject::connect(&player, &TFFPlayer::OnSubtitles, [&] { ++changes; });
        player.TryOpen(WithSubtitles(c.markedDefault), &recorder, true);
        ASSERT_TRUE(WaitUntil([&] { return !recorder.frames.empty(); }));
        ASSERT_EQ(player.StreamCount(), 2);
        EXPECT_TRUE(player.IsSubtitleStream(1));
        EXPECT_FALSE(player.IsSubtitleStream(0));
        EXPECT_EQ(player.IsDefaultStream(1), c.markedDefault);
        EXPECT_EQ(player.SubtitleStreamLanguage(1), QStringLiteral("eng"));
        // An index of -1 means that no subtitle stream is chosen.
        EXPECT_EQ(player.SubtitleStreamIndex(), c.markedDefault ? 1 : -1);
        // First shows that nothing appears at 800'000, a time inside the first line, and only then
        // chooses the stream. The loop below can then expect the same texts in both cases.
        if (!c.markedDefault) {
            player.Seek(800'000);
            RunEventsFor(300);
            EXPECT_TRUE(player.ShownSubtitles().empty());
            player.SetSubtitleStreamIndex(1);
            EXPECT_EQ(player.SubtitleStreamIndex(), 1);
        }
        // Inside the first, between the two, inside the second, after both.
        const std::pair<int64_t, QStringList> times[] = {
            {800'000, {QStringLiteral("first line")}},
            {1'300'000, {}},
            {2'000'000, {QStringLiteral("second line\nin two")}},
            {2'700'000, {}},
        };
        for (const auto &[pts, texts] : times) {
            SCOPED_TRACE(pts);
            player.Seek(pts);
            // Needs the position as well as the texts, because an empty list could match before
            // the seek has arrived. `pts` and `texts` are captured by name since they are
            // structured bindings, which a plain [&] can't capture before C++20.
            const auto shown = [&, pts = pts, &texts = texts] { return player.CurrentPTS() == pts && ShownTexts(player) == texts; };
            EXPECT_TRUE(WaitUntil(shown, 5000)) << ShownTexts(player).join(u'|').toStdString();
        }
        player.Seek(900'000);
        ASSERT_TRUE(WaitUntil([&] { return !player.ShownSubtitles().empty(); }, 5000));
        // Remembers the count so that the check below proves a signal for the switch-off itself,
        // after the many that the seeks may have caused.
        const int before = changes;
        player.SetSubtitleStreamIndex(-1);
        // Checked without any wait: the cue has to be gone when SetSubtitleStreamIndex returns.
        // The check after the 300 ms then shows that none comes back.
        EXPECT_TRUE(player.ShownSubtitles().empty()) << "off at once";
        EXPECT_GT(changes, before);
        RunEventsFor(300);
        EXPECT_TRUE(player.ShownSubtitles().empty());
    }
}

TEST(PlayerTest, PictureSubtitlesComeWithTheirPlaceUntilTakenAway)
{
    TFFPlayer player;
    Recorder recorder(player);
    player.TryOpen(WithPictureSubtitles(), &recorder, true);
    ASSERT_TRUE(WaitUntil([&] { return !recorder.frames.empty(); }));
    ASSERT_TRUE(player.IsSubtitleStream(1));
    EXPECT_EQ(player.SubtitleStreamIndex(), 1) << "marked as the default";
    player.Seek(500'000);
    ASSERT_TRUE(WaitUntil([&] { return player.ShownSubtitles().size() == 1; }, 5000));
    const SubtitleCue &box = player.ShownSubtitles().front();
    EXPECT_TRUE(box.text.isEmpty());
    ASSERT_EQ(box.picture.size(), QSize(20, 10));
    // The place is in the coordinates of `area`, the 64x48 picture the subtitles were made for, so
    // whoever draws the cue has to scale from there.
    EXPECT_EQ(box.place, QRect(8, 30, 20, 10));
    EXPECT_EQ(box.area, QSize(64, 48));
    // The middle of the 20x10 box. It must be opaque and bright; the grey limit of 200 leaves room
    // for the colour conversion.
    const QRgb middle = box.picture.pixel(10, 5);
    EXPECT_EQ(qAlpha(middle), 255);
    EXPECT_GT(qGray(middle), 200);
    player.Seek(1'500'000);
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() == 1'500'000 && player.ShownSubtitles().empty(); }, 5000));
}

TEST(PlayerTest, LoopPointsKeepTheirOrder)
{
    struct Case {
        const char *name;
        std::optional<int64_t> start;
        std::optional<int64_t> end;
        std::optional<int64_t> wantStart;
        std::optional<int64_t> wantEnd;
        bool endTaken;
    };
    // An end is taken only with a start set and strictly after it. A refused end returns false and
    // leaves the start as it was.
    const Case cases[] = {
        {"start then end", 100, 500, 100, 500, true},
        {"end without a start", std::nullopt, 500, std::nullopt, std::nullopt, false},
        {"end before the start", 500, 100, 500, std::nullopt, false},
        {"end on the start", 500, 500, 500, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFFPlayer player;
        if (c.start)
            player.SetLoopStart(*c.start);
        if (c.end) {
            EXPECT_EQ(player.SetLoopEnd(*c.end), c.endTaken);
        }
        EXPECT_EQ(player.LoopStart(), c.wantStart);
        EXPECT_EQ(player.LoopEnd(), c.wantEnd);
    }
    TFFPlayer player;
    player.SetLoopStart(100);
    ASSERT_TRUE(player.SetLoopEnd(500));
    // The old loop was 100 to 500. A start of 600 would leave the end before it, so the end is
    // dropped and not the new start.
    player.SetLoopStart(600);
    EXPECT_FALSE(player.LoopEnd()) << "a new start past the end drops the end";
    player.ClearLoop();
    EXPECT_FALSE(player.LoopStart());
}

TEST(PlayerTest, ALoopReturnsToItsStartAtItsEndUntilCleared)
{
    struct Case {
        const char *name;
        int64_t start;
        int64_t end;  // past the file's end: the end of the file closes the loop
    };
    const Case cases[] = {{"inside the file", 1'000'000, 1'500'000}, {"to the file's end", 2'500'000, 9 * Second}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFFPlayer player;
        Recorder recorder(player);
        // The tests that change the speed also put the player on the external clock; the counting
        // frames have no sound to follow anyway.
        player.SetSyncType(TSyncType::stExternal);
        player.SetPlaybackSpeed(2.0);
        player.TryOpen(CountingFrames(), &recorder);
        ASSERT_TRUE(WaitUntil([&] { return recorder.opened > 0; }));
        player.SetLoopStart(c.start);
        ASSERT_TRUE(player.SetLoopEnd(c.end));
        player.Seek(c.start);
        // Gives the seek time to settle, so that positions from before it don't end up in the
        // cleared record.
        RunEventsFor(100);
        recorder.positions.clear();
        // Both loops hold half a second of media, a quarter of a second at double speed, so 1600
        // ms leave room for about six rounds while only two are demanded.
        RunEventsFor(1600);  // two rounds at least at twice the speed
        EXPECT_FALSE(recorder.Ended());
        const auto &seen = recorder.positions;
        ASSERT_FALSE(seen.empty());
        EXPECT_GE(*std::min_element(seen.begin(), seen.end()), c.start);
        // The loop's end itself is excluded. In the second case the end of 9 s is cut to the
        // file's 3 s.
        EXPECT_LT(*std::max_element(seen.begin(), seen.end()), std::min<int64_t>(c.end, 3 * Second));
        int wraps = 0;
        // A position lower than the one before it can only come from a jump back to the start; the
        // comparison adds 1 for each.
        for (size_t i = 1; i < seen.size(); ++i)
            wraps += seen[i] < seen[i - 1];
        EXPECT_GE(wraps, 2);
        player.ClearLoop();
        // Reaching the end now shows that it was the loop points that had kept the playback from
        // ending.
        EXPECT_TRUE(WaitUntil([&] { return recorder.Ended(); }));
    }
}

TEST(PlayerTest, PauseHoldsThePositionAndResumeGoesOn)
{
    TFFPlayer player;
    Recorder recorder(player);
    player.TryOpen(Movie(), &recorder);
    ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() > Second / 2; }));
    player.Pause();
    EXPECT_EQ(recorder.states.back(), TPlayState::psPause);
    // Lets a frame that was already on its way arrive before the position is taken as the
    // reference.
    RunEventsFor(100);
    const int64_t paused = player.CurrentPTS();
    RunEventsFor(500);
    EXPECT_LE(player.CurrentPTS() - paused, Second / 25);  // at most the frame already due
    player.TogglePause();
    EXPECT_EQ(recorder.states.back(), TPlayState::psResume);
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() > paused + Second / 3; }));
}

// Media time that passes in the same stretch of wall time, at a speed (0: normal, audio clock).
int64_t AdvanceAt(double speed)
{
    // A speed of 0 leaves both the sync type and the speed at the player's defaults.
    TFFPlayer player;
    if (speed > 0) {
        player.SetSyncType(TSyncType::stExternal);
        player.SetPlaybackSpeed(speed);
    }
    player.TryOpen(Movie());
    // Waits for playback to be under way, so the time needed to open the file isn't counted. Even
    // at double speed, 600 ms advance about 1.2 s, which stays inside the 3 s clip.
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() > Second / 10; }));
    const int64_t start = player.CurrentPTS();
    RunEventsFor(600);
    return player.CurrentPTS() - start;
}

TEST(PlayerTest, SpeedChangesHowFastTimeAdvances)
{
    const int64_t normal = AdvanceAt(0);
    ASSERT_GT(normal, 0);
    // The bounds are loose on purpose of timing noise: double speed has to pass 1.5 times the
    // normal advance, half speed has to stay below 0.75 times.
    EXPECT_GT(AdvanceAt(2.0), normal * 3 / 2);
    EXPECT_LT(AdvanceAt(0.5), normal * 3 / 4);
}

TEST(PlayerTest, AudioHookSeesEachSideBeforeVolume)
{
    HookPeaks peaks;  // outlives the player, whose audio thread calls the hook until it stops
    TFFPlayer player;
    Recorder recorder(player);
    player.OnAudioHook = peaks.Handler();
    player.SetAudioHook(true);
    // Volume zero and mute silence the output, yet the hook must still see the full peaks of 0.5
    // and 0.1.
    player.SetAudioVolume(0);
    player.SetMute(true);
    player.TryOpen(TwoSides(), &recorder);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Finished(); }));
    EXPECT_EQ(peaks.channels, 2);
    EXPECT_TRUE(Near(peaks.left, 0.5)) << peaks.left;
    EXPECT_TRUE(Near(peaks.right, 0.1)) << peaks.right;
}

TEST(PlayerTest, PlaysTheChosenAudioStreamAndSwitchesWhilePlaying)
{
    HookPeaks peaks;  // outlives the player, whose audio thread calls the hook until it stops
    TFFPlayer player;
    Recorder recorder(player);
    player.OnAudioHook = peaks.Handler();
    player.SetAudioHook(true);
    player.TryOpen(ThreeLanguages(), &recorder);
    ASSERT_TRUE(WaitUntil([&] { return recorder.opened > 0; }));
    // Holds the player's stream indexes of the audio streams, since SetAudioStreamIndex takes an
    // index over all streams and the picture has one too.
    std::vector<int> audio;
    QStringList languages;
    for (int i = 0; i < player.StreamCount(); ++i) {
        if (player.IsAudioStream(i)) {
            audio.push_back(i);
            languages << player.AudioStreamLanguage(i);
        }
    }
    ASSERT_EQ(audio.size(), 3u);
    EXPECT_EQ(languages, Args({"eng", "fre", "ger"}));
    EXPECT_EQ(player.AudioStreamIndex(), audio[0]);
    EXPECT_TRUE(WaitUntil([&] { return Near(peaks.lastBlock, 0.2); }));
    // Goes to the loudest stream and then to a quieter one, so the second switch is visible only
    // because `lastBlock` can fall.
    for (const auto &[choice, scale] : {std::pair{2, 0.8}, std::pair{1, 0.5}}) {
        player.SetAudioStreamIndex(audio[choice]);
        EXPECT_EQ(player.AudioStreamIndex(), audio[choice]);
        EXPECT_TRUE(WaitUntil([&, scale = scale] { return Near(peaks.lastBlock, scale); })) << choice;
    }
}

// Damage a media file may carry; each must end in a failed open or a clean end.
std::vector<std::pair<QString, QByteArray>> DamagedMovies()
{
    QFile file(Movie());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray movie = file.readAll();
    std::vector<std::pair<QString, QByteArray>> damaged;
    // Integer arithmetic is enough here: the cuts keep the first 10, 50 and 90 percent of the
    // bytes.
    for (const int tenths : {1, 5, 9})
        damaged.emplace_back(QStringLiteral("cut at %1/10").arg(tenths), movie.left(movie.size() * tenths / 10));
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // Seeded with a fixed number, and mt19937 gives the same sequence everywhere, so a failing
        // case can be repeated from the seed in its name.
        std::mt19937 random(seed);
        QByteArray flipped = movie;
        // Each round picks a byte and flips one of its eight bits. The size stays the same, so
        // this damages content and structure without shortening the file.
        for (int i = 0; i < 40; ++i)
            flipped[static_cast<qsizetype>(random() % static_cast<unsigned>(flipped.size()))] ^= static_cast<char>(1 << (random() % 8));
        damaged.emplace_back(QStringLiteral("bits flipped, seed %1").arg(seed), flipped);
    }
    damaged.emplace_back(QStringLiteral("no media at all"), QByteArray(4096, 'x'));
    return damaged;
}

TEST(PlayerTest, DamagedFilesEndCleanly)
{
    int index = 0;
    for (const auto &[name, bytes] : DamagedMovies()) {
        SCOPED_TRACE(name.toStdString());
        const QString path = ScratchPath(QStringLiteral("damaged%1.mp4").arg(index++));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closed before the player opens the path, so that the buffered bytes are in the file.
        out.close();
        // Every one fast to nowhere; the first few also in real time through the pipelines.
        for (const bool nullOutput : {true, false}) {
            // `index` was already raised when the path was built, so it is 1 for the first file.
            // Real-time playback thus covers the first four: the three cuts and the first set of
            // flipped bits.
            if (!nullOutput && index > 4)
                continue;
            TFFPlayer player;
            Recorder recorder(player);
            player.SetNullOutput(nullOutput);
            player.TryOpen(path, &recorder);
            // Either outcome is accepted, a failed open or an end; only a player that reports
            // neither in time fails.
            EXPECT_TRUE(WaitUntil([&] { return recorder.Finished(); }));
        }
    }
}

TEST(PlayerTest, NullOutputCountsEveryFrame)
{
    TFFPlayer player;
    Recorder recorder(player);
    player.SetNullOutput(true);
    player.SetDecoderThreads(1);
    player.TryOpen(Movie(), &recorder);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Finished(); }));
    ASSERT_TRUE(recorder.Ended());
    // With null output the frames are decoded and counted but not handed to the sink.
    EXPECT_TRUE(recorder.frames.empty());
    EXPECT_EQ(player.NullCounts().VideoFrames, 75);
    EXPECT_LT(std::abs(player.NullCounts().DecodedDuration - 3 * Second), Second / 10);
}

// An input over a plain file that counts its opens and closes and can be slowed down, so
// that a stop lands in the middle of an open.
class CountingFileInput final : public mediapack::PlayerInput {
public:
    CountingFileInput(const QString &path, int readDelayMs) : m_file(path), m_readDelayMs(readDelayMs) {}

    bool Open() override
    {
        // Counts the call even when it is refused after a cancel, so a matching count of closes
        // means that the player also closes an input whose open failed.
        ++opens;
        return !m_cancelled && m_file.open(QIODevice::ReadOnly);
    }
    int32_t Read(uint8_t *buffer, int32_t count) override
    {
        // Sleeps before looking at the flag, so a cancel that comes during the delay already makes
        // this read fail.
        QThread::msleep(static_cast<unsigned long>(m_readDelayMs));
        return m_cancelled ? -1 : static_cast<int32_t>(m_file.read(reinterpret_cast<char *>(buffer), count));
    }
    bool Seek(int64_t position) override { return !m_cancelled && m_file.seek(position); }
    int64_t Size() override { return m_file.size(); }
    // Only sets an atomic flag and doesn't touch the file, so it can be called while another
    // thread is inside Open or Read.
    void Cancel() override { m_cancelled = true; }
    void Close() override
    {
        ++closes;
        m_file.close();
    }

    std::atomic<int> opens{0};
    std::atomic<int> closes{0};

private:
    QFile m_file;
    const int m_readDelayMs;
    std::atomic<bool> m_cancelled{false};
};

TEST(PlayerTest, StopDuringAnOpenEndsItQuietly)
{
    for (const int stopAfterMs : {0, 20, 60}) {
        SCOPED_TRACE(stopAfterMs);
        auto input = std::make_unique<CountingFileInput>(Movie(), 5);
        const CountingFileInput &source = *input;  // the player keeps it
        TFFPlayer player;
        Recorder recorder(player);
        player.TryOpen(std::move(input), Movie(), &recorder);
        // Sleeps without running events, so a report the open may have queued for this thread is
        // still waiting when Stop is called. RunEventsFor below would deliver it, and the record
        // must stay empty.
        QThread::msleep(static_cast<unsigned long>(stopAfterMs));
        player.Stop(true);
        // A stop after 0 ms may come before the input was opened at all; the counts then match at
        // 0.
        EXPECT_EQ(source.opens, source.closes);  // the input is released by the time Stop returns
        RunEventsFor(200);
        EXPECT_EQ(recorder.opened + recorder.failed, 0);
        EXPECT_EQ(player.PlayState(), TPlayState::psStop);
    }
}

// An input that stalls in its open or in its first read until it is cancelled, or for a
// minute, which the test would notice.
class StallingInput final : public mediapack::PlayerInput {
public:
    explicit StallingInput(bool inOpen) : m_inOpen(inOpen) {}

    // When the stall belongs to the read, the open succeeds at once so that the player gets as far
    // as reading.
    bool Open() override { return m_inOpen ? Stall() : true; }
    // Stall returns false, so a read ends with -1, an error, and not with 0 bytes.
    int32_t Read(uint8_t *, int32_t) override { return Stall() ? 0 : -1; }
    bool Seek(int64_t) override { return false; }
    int64_t Size() override { return -1; }
    void Cancel() override
    {
        // The flag changes under the mutex that the waiting thread holds while it checks it.
        // Without the lock, the wake-up could fall between that check and the wait and be lost.
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_wake.notify_all();
    }
    void Close() override { ++closes; }

    std::atomic<bool> stalled{false};
    std::atomic<bool> cancelledInTime{false};
    std::atomic<int> closes{0};

private:
    // Always false: nothing comes out of a stall.
    bool Stall()
    {
        std::unique_lock lock(m_mutex);
        // Set while the mutex is held, so a Cancel that follows can't take the lock until the wait
        // below has released it.
        stalled = true;
        // wait_for returns the predicate's value: true when Cancel ended the wait, false when the
        // minute ran out. A cancel that came before the stall ends it at once.
        cancelledInTime = m_wake.wait_for(lock, std::chrono::minutes(1), [this] { return m_cancelled; });
        return false;
    }

    const bool m_inOpen;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // A plain bool, because it is read and written only with m_mutex held.
    bool m_cancelled = false;
};

TEST(PlayerTest, StopCancelsAnInputThatStalls)
{
    for (const bool inOpen : {true, false}) {
        SCOPED_TRACE(inOpen ? "in the open" : "in a read");
        auto input = std::make_unique<StallingInput>(inOpen);
        const StallingInput &stalling = *input;  // the player keeps it
        TFFPlayer player;
        Recorder recorder(player);
        player.TryOpen(std::move(input), QStringLiteral("stalling"), &recorder);
        // Stopping earlier could end the open before the input stalls, and the test would then
        // prove nothing about cancelling.
        ASSERT_TRUE(WaitUntil([&] { return stalling.stalled.load(); }));
        player.Stop(true);
        EXPECT_TRUE(stalling.cancelledInTime) << "Stop waited for the stall instead of cancelling it";
        // Exactly one close is expected in both cases, also when the open itself returned false.
        EXPECT_EQ(stalling.closes, 1);
        RunEventsFor(100);
        EXPECT_EQ(recorder.opened + recorder.failed, 0);
    }
}

TEST(PlayerTest, AnInputThatDoesNotOpenFailsToOpen)
{
    // No archive exists at this path, so the failure comes from ItemInput and reaches the player
    // as an input that doesn't open. The reason stays readable through OpenError.
    auto input = std::make_unique<ItemInput>(MakeArchiveRef(ScratchPath(QStringLiteral("missing.lkbx")), QStringLiteral("pw")), TFileInfo{});
    const ItemInput &item = *input;  // the player keeps it
    TFFPlayer player;
    Recorder recorder(player);
    player.TryOpen(std::move(input), ItemInput::NameHint, &recorder);
    EXPECT_TRUE(WaitUntil([&] { return recorder.failed == 1; }));
    EXPECT_FALSE(item.OpenError().ok());
}

// Archive items played as the viewer and `lkbx play` do: through an ItemInput.
class ArchivePlaybackTest : public ::testing::Test {
protected:
    // Builds one archive for all tests of the suite, which only read from it. s_dir has to be set
    // first, because Archive() takes its path from there.
    static void SetUpTestSuite()
    {
        s_dir = new test::TempDir;
        ArchiveTree tree;
        ASSERT_TRUE(CreateArchive(MakeArchiveRef(Archive(), Password()), tree).ok());
        // Files are added between begin and commit, and the infos are read from the tree only
        // after the commit succeeded.
        ImportBatch batch(tree, MakeArchiveRef(Archive(), Password()));
        ASSERT_TRUE(batch.begin().ok());
        // The order counts: the movie becomes child 0 and the sound child 1, which is how they are
        // picked below.
        for (const QString &path : {Movie(), TwoSides()})
            ASSERT_TRUE(batch.addFile(tree.root(), path).ok());
        ASSERT_TRUE(batch.commit().ok());
        // Copies, because the tree is local to this function and its nodes are gone when it
        // returns.
        s_movie = new TFileInfo(tree.root()->child(0)->info());
        s_sound = new TFileInfo(tree.root()->child(1)->info());
    }
    static void TearDownTestSuite()
    {
        // If an ASSERT ended the setup early, some of these pointers are still null, and deleting
        // null does nothing.
        delete s_movie;
        delete s_sound;
        delete s_dir;
    }

    static QString Archive() { return s_dir->path(QStringLiteral("media.lkbx")); }
    static QString Password() { return QString::fromUtf16(test::TestPassword); }

    static test::TempDir *s_dir;
    static TFileInfo *s_movie;
    static TFileInfo *s_sound;
};

test::TempDir *ArchivePlaybackTest::s_dir = nullptr;
TFileInfo *ArchivePlaybackTest::s_movie = nullptr;
TFileInfo *ArchivePlaybackTest::s_sound = nullptr;

// Every file below `folders`, with its size and modification time.
std::map<QString, std::pair<qint64, QDateTime>> FilesBelow(const QStringList &folders)
{
    // Keyed by path, so a file found through two overlapping folders is listed once, and two
    // snapshots can be compared with ==.
    std::map<QString, std::pair<qint64, QDateTime>> files;
    for (const QString &folder : folders) {
        // Hidden and system files are included, so a temporary file with such an attribute would
        // be noticed too.
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            files[it.filePath()] = {it.fileInfo().size(), it.fileInfo().lastModified()};
        }
    }
    return files;
}

TEST_F(ArchivePlaybackTest, PlaysAnItemWithoutPlaintextOnDisk)
{
    const QStringList watched{QDir::tempPath(), QFileInfo(Archive()).absolutePath()};
    const auto before = FilesBelow(watched);
    // Guards the comparison at the end: two empty snapshots would be equal and prove nothing.
    ASSERT_FALSE(before.empty());
    auto input = std::make_unique<ItemInput>(MakeArchiveRef(Archive(), Password()), *s_movie);
    const ItemInput &stream = *input;  // the player keeps it
    TFFPlayer player;
    Recorder recorder(player);
    player.TryOpen(std::move(input), ItemInput::NameHint, &recorder);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Finished(); }));
    EXPECT_TRUE(recorder.Ended());
    EXPECT_EQ(recorder.frameWidth, 160);
    EXPECT_FALSE(recorder.frames.empty());
    // Playing to the end must have taken at least the item's full size through the input, so the
    // data can't have come from somewhere else.
    EXPECT_GE(stream.BytesRead(), s_movie->FileSize);
    // Stops the player first, so that the second snapshot is taken after it has let go of the
    // input.
    player.Stop(true);
    // Compares paths, sizes and modification times, so a new file, a removed one or a rewritten
    // one would each show.
    EXPECT_EQ(FilesBelow(watched), before);
}

TEST_F(ArchivePlaybackTest, AWrongKeyEndsInOpenFailed)
{
    TFFPlayer player;
    Recorder recorder(player);
    // Only the password differs from the other tests, so the failure comes from the key and not
    // from a missing archive or item.
    player.TryOpen(std::make_unique<ItemInput>(MakeArchiveRef(Archive(), QStringLiteral("not-it")), *s_movie), ItemInput::NameHint,
                   &recorder);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Finished(); }));
    EXPECT_EQ(recorder.failed, 1);
    EXPECT_EQ(recorder.opened, 0);
}

TEST_F(ArchivePlaybackTest, OpeningAnotherItemWhileOnePlays)
{
    TFFPlayer player;
    Recorder recorder(player);
    player.TryOpen(std::make_unique<ItemInput>(MakeArchiveRef(Archive(), Password()), *s_movie), ItemInput::NameHint, &recorder);
    ASSERT_TRUE(WaitUntil([&] { return player.CurrentPTS() > Second / 2; }));
    // Opens the sound without a Stop in between, so TryOpen itself has to end the running movie.
    // The same recorder goes on and holds the reports of both.
    player.TryOpen(std::make_unique<ItemInput>(MakeArchiveRef(Archive(), Password()), *s_sound), ItemInput::NameHint, &recorder);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Finished(); }));
    EXPECT_TRUE(recorder.Ended());
    EXPECT_EQ(recorder.opened, 2);
    EXPECT_EQ(recorder.frameWidth, 0);  // the second open's report
    // The positions of both files are in one list; the last one belongs to the sound, which has to
    // get past the middle of its two seconds.
    EXPECT_GT(recorder.positions.back(), Second);
}

} // namespace
} // namespace arkelo
