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

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>

namespace arkelo {
namespace {

using test::MakeMedia;
using test::WaitUntil;
using test::ScratchPath;

constexpr int64_t Second = 1'000'000;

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
    return MakeMedia(QStringLiteral("movie.mp4"),
                     Args({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=3", "-f", "lavfi", "-i",
                           "sine=frequency=440:duration=3", "-c:v", "libx264", "-g", "12", "-pix_fmt", "yuv420p",
                           "-c:a", "aac", "-shortest"}));
}

// Frame n is grey level 7n, ten frames a second, a keyframe each second: a picture on screen
// tells which frame it is.
QString CountingFrames()
{
    return MakeMedia(QStringLiteral("counting.mp4"),
                     Args({"-f", "lavfi", "-i", "nullsrc=size=64x48:rate=10:duration=3,geq=lum=7*N:cb=128:cr=128",
                           "-c:v", "libx264", "-g", "10", "-crf", "5", "-pix_fmt", "yuv420p"}));
}

int FrameNumber(const QImage &frame)
{
    const double luma = qGray(frame.pixel(frame.width() / 2, frame.height() / 2)) * 219.0 / 255.0 + 16.0;
    return qRound(luma / 7.0);
}

// The left side at half scale, the right at a tenth.
QString TwoSides()
{
    return MakeMedia(QStringLiteral("sides.wav"),
                     Args({"-f", "lavfi", "-i", "aevalsrc=0.5*sin(2*PI*440*t)|0.1*sin(2*PI*440*t):s=48000:d=2"}));
}

// A picture and three tones of different loudness (0.2, 0.5, 0.8), each with a language.
QString ThreeLanguages()
{
    return MakeMedia(QStringLiteral("languages.mkv"),
                     Args({"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=4", "-f", "lavfi", "-i",
                           "aevalsrc=0.2*sin(2*PI*440*t):s=48000:d=4", "-f", "lavfi", "-i",
                           "aevalsrc=0.5*sin(2*PI*440*t):s=48000:d=4", "-f", "lavfi", "-i",
                           "aevalsrc=0.8*sin(2*PI*440*t):s=48000:d=4", "-map", "0", "-map", "1", "-map", "2", "-map",
                           "3", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-metadata:s:a:0",
                           "language=eng", "-metadata:s:a:1", "language=fre", "-metadata:s:a:2", "language=ger"}));
}

void RunEventsFor(int milliseconds)
{
    WaitUntil([] { return false; }, milliseconds);
}

// What a player told, in order.
class Recorder : public VideoSink {
public:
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

    bool Ended() const { return !states.empty() && states.back() == TPlayState::psEnd; }
    bool Finished() const { return Ended() || failed > 0; }

    int opened = 0;
    int failed = 0;
    qint64 duration = 0;
    int frameWidth = -1;
    int frameHeight = -1;
    std::vector<qint64> positions;
    std::vector<TPlayState> states;
    std::vector<QImage> frames;
};

// The largest magnitude the hook saw on each channel, and in the newest block.
struct HookPeaks {
    std::atomic<int> channels{0};
    std::atomic<int> left{0};
    std::atomic<int> right{0};
    std::atomic<int> lastBlock{0};

    AudioHookHandler Handler()
    {
        return [this](int64_t, int16_t *samples, int32_t bytes, int32_t, int32_t count) {
            channels = count;
            int block = 0;
            for (int32_t i = 0; i < bytes / 2; ++i) {
                const int magnitude = std::abs(int{samples[i]});
                block = std::max(block, magnitude);
                std::atomic<int> &side = count == 2 && i % 2 == 1 ? right : left;
                if (magnitude > side)
                    side = magnitude;
            }
            lastBlock = block;
        };
    }
};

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
        EXPECT_GT(recorder.positions.back(), c.duration - Second / 2);
        EXPECT_EQ(recorder.states.front(), TPlayState::psPlay);
        EXPECT_EQ(recorder.frames.empty(), c.width == 0);
        for (const QImage &frame : recorder.frames)
            ASSERT_EQ(frame.size(), QSize(c.width, c.height));
    }
}

TEST(PlayerTest, SeekShowsTheFrameOnScreenAtTheTarget)
{
    TFFPlayer player;
    Recorder recorder(player);
    player.TryOpen(CountingFrames(), &recorder, true);
    ASSERT_TRUE(WaitUntil([&] { return !recorder.frames.empty(); }));
    EXPECT_EQ(player.PlayState(), TPlayState::psPause);
    // Targets between frames, on a frame, right after a keyframe and just before one.
    const std::pair<int64_t, int> targets[] = {{2'450'000, 24}, {1'000'000, 10}, {350'000, 3}, {1'990'000, 19}};
    for (const auto &[target, frame] : targets) {
        SCOPED_TRACE(target);
        recorder.frames.clear();
        player.Seek(target);
        ASSERT_TRUE(WaitUntil([&] { return !recorder.frames.empty(); }));
        RunEventsFor(100);
        ASSERT_EQ(recorder.frames.size(), 1u);  // paused: the target's frame and no other
        EXPECT_EQ(FrameNumber(recorder.frames.front()), frame);
        EXPECT_EQ(player.CurrentPTS(), frame * Second / 10);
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
    TFFPlayer player;
    if (speed > 0) {
        player.SetSyncType(TSyncType::stExternal);
        player.SetPlaybackSpeed(speed);
    }
    player.TryOpen(Movie());
    EXPECT_TRUE(WaitUntil([&] { return player.CurrentPTS() > Second / 10; }));
    const int64_t start = player.CurrentPTS();
    RunEventsFor(600);
    return player.CurrentPTS() - start;
}

TEST(PlayerTest, SpeedChangesHowFastTimeAdvances)
{
    const int64_t normal = AdvanceAt(0);
    ASSERT_GT(normal, 0);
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
    for (const int tenths : {1, 5, 9})
        damaged.emplace_back(QStringLiteral("cut at %1/10").arg(tenths), movie.left(movie.size() * tenths / 10));
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        std::mt19937 random(seed);
        QByteArray flipped = movie;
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
        out.close();
        // Every one fast to nowhere; the first few also in real time through the pipelines.
        for (const bool nullOutput : {true, false}) {
            if (!nullOutput && index > 4)
                continue;
            TFFPlayer player;
            Recorder recorder(player);
            player.SetNullOutput(nullOutput);
            player.TryOpen(path, &recorder);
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
        ++opens;
        return !m_cancelled && m_file.open(QIODevice::ReadOnly);
    }
    int32_t Read(uint8_t *buffer, int32_t count) override
    {
        QThread::msleep(static_cast<unsigned long>(m_readDelayMs));
        return m_cancelled ? -1 : static_cast<int32_t>(m_file.read(reinterpret_cast<char *>(buffer), count));
    }
    bool Seek(int64_t position) override { return !m_cancelled && m_file.seek(position); }
    int64_t Size() override { return m_file.size(); }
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
        QThread::msleep(static_cast<unsigned long>(stopAfterMs));
        player.Stop(true);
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

    bool Open() override { return m_inOpen ? Stall() : true; }
    int32_t Read(uint8_t *, int32_t) override { return Stall() ? 0 : -1; }
    bool Seek(int64_t) override { return false; }
    int64_t Size() override { return -1; }
    void Cancel() override
    {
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
        stalled = true;
        cancelledInTime = m_wake.wait_for(lock, std::chrono::minutes(1), [this] { return m_cancelled; });
        return false;
    }

    const bool m_inOpen;
    std::mutex m_mutex;
    std::condition_variable m_wake;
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
        ASSERT_TRUE(WaitUntil([&] { return stalling.stalled.load(); }));
        player.Stop(true);
        EXPECT_TRUE(stalling.cancelledInTime) << "Stop waited for the stall instead of cancelling it";
        EXPECT_EQ(stalling.closes, 1);
        RunEventsFor(100);
        EXPECT_EQ(recorder.opened + recorder.failed, 0);
    }
}

TEST(PlayerTest, AnInputThatDoesNotOpenFailsToOpen)
{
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
    static void SetUpTestSuite()
    {
        s_dir = new test::TempDir;
        ArchiveTree tree;
        ASSERT_TRUE(CreateArchive(MakeArchiveRef(Archive(), Password()), tree).ok());
        ImportBatch batch(tree, MakeArchiveRef(Archive(), Password()));
        ASSERT_TRUE(batch.begin().ok());
        for (const QString &path : {Movie(), TwoSides()})
            ASSERT_TRUE(batch.addFile(tree.root(), path).ok());
        ASSERT_TRUE(batch.commit().ok());
        s_movie = new TFileInfo(tree.root()->child(0)->info());
        s_sound = new TFileInfo(tree.root()->child(1)->info());
    }
    static void TearDownTestSuite()
    {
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
    std::map<QString, std::pair<qint64, QDateTime>> files;
    for (const QString &folder : folders) {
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
    EXPECT_GE(stream.BytesRead(), s_movie->FileSize);
    player.Stop(true);
    EXPECT_EQ(FilesBelow(watched), before);
}

TEST_F(ArchivePlaybackTest, AWrongKeyEndsInOpenFailed)
{
    TFFPlayer player;
    Recorder recorder(player);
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
    player.TryOpen(std::make_unique<ItemInput>(MakeArchiveRef(Archive(), Password()), *s_sound), ItemInput::NameHint, &recorder);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Finished(); }));
    EXPECT_TRUE(recorder.Ended());
    EXPECT_EQ(recorder.opened, 2);
    EXPECT_EQ(recorder.frameWidth, 0);  // the second open's report
    EXPECT_GT(recorder.positions.back(), Second);
}

} // namespace
} // namespace arkelo
