#include "MediaFixtures.h"
#include "TestData.h"
#include "core/media/FFDecoder.h"
#include "core/media/MediaPack.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <chrono>
#include <fstream>
#include <limits>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace arkelo {
namespace {

using test::MakeMedia;
using test::ScratchPath;

QStringList Lavfi(const char *source)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QString::fromLatin1(source)};
}

// One second of a solid colour, H.264 in MP4: the colour survives YUV within a few steps.
constexpr QRgb VideoColour = 0xffd02060;
QString SolidVideo()
{
    return MakeMedia(QStringLiteral("solid.mp4"), Lavfi("color=c=0xD02060:size=320x240:rate=25")
                                                      + QStringList{QStringLiteral("-t"), QStringLiteral("1"),
                                                                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
}

QString Audio()
{
    return MakeMedia(QStringLiteral("audio.mp3"), Lavfi("sine=frequency=440:duration=1"));
}

// A half-transparent PNG cover attached to an MP3.
constexpr QRgb CoverColour = 0xff20a040;
QString AudioWithCover()
{
    return MakeMedia(QStringLiteral("cover.mp3"),
                     Lavfi("sine=frequency=440:duration=1") + Lavfi("color=c=0x20A04080:size=64x48:d=0.04,format=rgba")
                         + QStringList{QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                                       QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("png"),
                                       QStringLiteral("-pix_fmt"), QStringLiteral("rgba"), QStringLiteral("-frames:v"),
                                       QStringLiteral("1"), QStringLiteral("-disposition:v"),
                                       QStringLiteral("attached_pic"), QStringLiteral("-id3v2_version"),
                                       QStringLiteral("3")});
}

// Pixels twice as wide as high: shown at 640x240, coded at 320x240.
QString WidePixelVideo()
{
    return MakeMedia(QStringLiteral("wide-pixels.mp4"),
                     Lavfi("testsrc=size=320x240:rate=25")
                         + QStringList{QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-vf"),
                                       QStringLiteral("setsar=2"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
}

// A raw H.264 stream: no container, so no duration.
QString RawH264()
{
    return MakeMedia(QStringLiteral("raw.h264"), Lavfi("testsrc=size=320x240:rate=25")
                                                     + QStringList{QStringLiteral("-t"), QStringLiteral("1"),
                                                                   QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
}

// One second of H.264 in a container without a header of streams: MPEG-TS names them in
// tables among the packets, FLV only by its packets.
QString H264In(const QString &name)
{
    return MakeMedia(name, Lavfi("testsrc=size=320x240:rate=25")
                               + QStringList{QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-pix_fmt"),
                                             QStringLiteral("yuv420p"), QStringLiteral("-c:v"),
                                             QStringLiteral("libx264")});
}

QString WriteFile(const QString &name, const QByteArray &content)
{
    const QString path = ScratchPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

bool Near(QRgb actual, QRgb expected, int tolerance)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance
        && std::abs(qGreen(actual) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// Bytes this process has read from files so far.
int64_t BytesReadByProcess()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// Matroska written live (no sizes, no index): 20 s of sound, and one second of pictures from
// 15 s on, so that its first half megabyte holds the header and sound alone.
QString LateVideo()
{
    return MakeMedia(QStringLiteral("late-video.mkv"),
                     Lavfi("sine=duration=20") + Lavfi("testsrc=size=64x48:rate=25")
                         + QStringList{QStringLiteral("-filter_complex"), QStringLiteral("[1]trim=0:1,setpts=PTS+15/TB[v]"),
                                       QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"),
                                       QStringLiteral("[v]"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le"),
                                       QStringLiteral("-c:v"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                                       QStringLiteral("yuv420p"), QStringLiteral("-live"), QStringLiteral("1")});
}

// The first `keep` bytes of `source`, then zeros to 64 GiB (sparse: they cost no disk), which
// FFmpeg scans for its next element for minutes.
QString WithEndlessZeros(const QString &name, const QString &source, qint64 keep)
{
    const QString path = WriteFile(name, ReadFile(source).left(keep));
    QFile file(path);
    EXPECT_TRUE(file.resize(qint64{64} << 30));
    return path;
}

// `transportStream` without its program tables (PAT, PMT, SDT), so that FFmpeg meets each
// stream only as it reads the stream's packets. ffmpeg numbers the streams' PIDs from 0x100
// and puts the tables below them, the PMT at 0x1000.
QString WithoutProgramTables(const QString &name, const QString &transportStream)
{
    constexpr int PacketSize = 188;
    const QByteArray stream = ReadFile(transportStream);
    QByteArray streamPackets;
    for (qsizetype at = 0; at + PacketSize <= stream.size(); at += PacketSize) {
        const int pid = (uchar(stream[at + 1]) & 0x1f) << 8 | uchar(stream[at + 2]);
        if (pid >= 0x100 && pid < 0x1000)
            streamPackets += stream.mid(at, PacketSize);
    }
    return WriteFile(name, streamPackets);
}

// The peak of this process's resident memory since the last ResetPeakMemory, in bytes.
int64_t PeakMemory()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            int64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    ADD_FAILURE() << "no VmHWM in /proc/self/status";
    return 0;
}

void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

class Decoder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QString reason;
        ASSERT_TRUE(LoadMediaPack(test::BuiltPackFolder(), &reason)) << reason.toStdString();
    }

    TFFDecoder decoder;
};

TEST_F(Decoder, VideoGivesLengthAndEveryFrameThenEnds)
{
    ASSERT_TRUE(decoder.LoadFile(SolidVideo()));
    EXPECT_NEAR(static_cast<double>(decoder.FileStreamInfo().Duration), 1e6, 1e5);
    ASSERT_EQ(decoder.VideoStreamCount(), 1);
    EXPECT_FALSE(decoder.Decode(1)) << "there is no second picture stream";
    EXPECT_FALSE(decoder.Decode(-2));

    ASSERT_TRUE(decoder.Decode(-1));
    QImage frame;
    ASSERT_TRUE(decoder.CopyToBitmap(frame));
    EXPECT_EQ(frame.format(), QImage::Format_RGB32);
    EXPECT_EQ(frame.size(), QSize(320, 240));
    for (const QPoint at : {QPoint(0, 0), QPoint(160, 120), QPoint(319, 239)})
        EXPECT_TRUE(Near(frame.pixel(at), VideoColour, 8)) << std::hex << frame.pixel(at);

    // The encoder holds frames back; they come out only if the decoder is drained at the end.
    int frames = 1;
    while (decoder.Decode(-1))
        ++frames;
    EXPECT_EQ(frames, 25);
    EXPECT_FALSE(decoder.CopyToBitmap(frame)) << "no frame after the end";
    EXPECT_FALSE(decoder.Decode(-1));
}

TEST_F(Decoder, TellsPictureStreamsLengthAndFirstFrameSize)
{
    const struct {
        const char *what;
        QString path;
        int pictureStreams;
        QSize firstFrame;  // invalid: no frame
        bool knowsLength;
    } cases[] = {
        {"video", SolidVideo(), 1, QSize(320, 240), true},
        {"video of wide pixels, at its coded size", WidePixelVideo(), 1, QSize(320, 240), true},
        {"raw H.264 stream", RawH264(), 1, QSize(320, 240), false},
        {"H.264 in MPEG-TS", H264In(QStringLiteral("video.ts")), 1, QSize(320, 240), true},
        {"H.264 in FLV", H264In(QStringLiteral("video.flv")), 1, QSize(320, 240), true},
        {"audio", Audio(), 0, QSize(), true},
        {"audio with a cover", AudioWithCover(), 1, QSize(64, 48), true},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        ASSERT_TRUE(decoder.LoadFile(item.path));
        EXPECT_EQ(decoder.VideoStreamCount(), item.pictureStreams);
        const int64_t duration = decoder.FileStreamInfo().Duration;
        if (item.knowsLength)
            EXPECT_NEAR(static_cast<double>(duration), 1e6, 1e5);
        else
            EXPECT_EQ(duration, NoMediaTime);
        QImage frame;
        EXPECT_EQ(decoder.Decode(-1), item.firstFrame.isValid());
        EXPECT_EQ(decoder.CopyToBitmap(frame), item.firstFrame.isValid());
        if (item.firstFrame.isValid())
            EXPECT_EQ(frame.size(), item.firstFrame);
        else
            EXPECT_TRUE(frame.isNull());
    }
}

TEST_F(Decoder, CoverIsOneOpaqueFrame)
{
    ASSERT_TRUE(decoder.LoadFile(AudioWithCover()));
    ASSERT_TRUE(decoder.Decode(-1));
    QImage cover;
    ASSERT_TRUE(decoder.CopyToBitmap(cover));
    ASSERT_EQ(cover.size(), QSize(64, 48));
    // RGB32 promises 0xff in the top byte; QImage::pixel() would hide a stray alpha.
    const auto *row = reinterpret_cast<const QRgb *>(cover.constScanLine(20));
    EXPECT_EQ(qAlpha(row[30]), 0xff);
    EXPECT_TRUE(Near(row[30], CoverColour, 2)) << std::hex << row[30];
    EXPECT_FALSE(decoder.Decode(-1)) << "a cover has one frame";
}

TEST_F(Decoder, RefusesWhatItCannotRead)
{
    const QByteArray video = ReadFile(SolidVideo());
    // MP4 keeps its index at the end by default: the first half has none.
    const QString truncated = WriteFile(QStringLiteral("truncated.mp4"), video.left(video.size() / 2));
    const std::vector<uint8_t> noise = test::RandomBytes(64 * 1024, 7);
    const QString random = WriteFile(QStringLiteral("noise.mp4"),
                                     QByteArray(reinterpret_cast<const char *>(noise.data()), qsizetype(noise.size())));
    const struct {
        const char *what;
        QString path;
    } cases[] = {
        {"missing file", ScratchPath(QStringLiteral("missing.mp4"))},
        {"folder", ScratchPath(QString())},
        {"empty file", WriteFile(QStringLiteral("empty.mp4"), QByteArray())},
        {"random bytes", random},
        {"truncated video", truncated},
        // A media file stands alone: lists that name other files are not followed.
        {"concat list", WriteFile(QStringLiteral("list.ffconcat"), "ffconcat version 1.0\nfile solid.mp4\n")},
        {"playlist", WriteFile(QStringLiteral("list.m3u8"), "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nsolid.mp4\n"
                                                            "#EXT-X-ENDLIST\n")},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        EXPECT_FALSE(decoder.LoadFile(item.path));
        EXPECT_EQ(decoder.VideoStreamCount(), 0);
        EXPECT_FALSE(decoder.Decode(-1));
    }
}

TEST_F(Decoder, RefusesFramesBeyondTheSizeLimit)
{
    // Valid raw video FFmpeg itself would decode: 20000x2, wider than any frame we accept, and
    // 16000x4200, within the sides but beyond the area (its pixels are a sparse file).
    QByteArray wide("YUV4MPEG2 W20000 H2 F25:1 Ip A1:1 C420jpeg\n");
    wide += "FRAME\n" + QByteArray(20000 * 2 * 3 / 2, '\x80');
    const QByteArray largeHeader("YUV4MPEG2 W16000 H4200 F25:1 Ip A1:1 C420jpeg\nFRAME\n");
    const QString large = WriteFile(QStringLiteral("large.y4m"), largeHeader);
    QFile largeFile(large);
    ASSERT_TRUE(largeFile.resize(largeHeader.size() + qint64{16000} * 4200 * 3 / 2));
    for (const QString &path : {WriteFile(QStringLiteral("wide.y4m"), wide), large}) {
        SCOPED_TRACE(path.toStdString());
        if (decoder.LoadFile(path)) {
            EXPECT_FALSE(decoder.Decode(-1));
            QImage frame;
            EXPECT_FALSE(decoder.CopyToBitmap(frame));
        }
        EXPECT_FALSE(decoder.Decode(-1));
    }
}

// A damaged frame costs that frame, not the file's picture: the first good one stands for
// it. Past a bound of damaged frames the file is given up on.
TEST_F(Decoder, DamagedFramesArePassedOver)
{
    // 40 frames, each a JPEG of its own; a frame whose headers are wiped has no image.
    const QByteArray video = ReadFile(MakeMedia(QStringLiteral("frames.avi"),
                                                Lavfi("testsrc=size=160x120:rate=5")
                                                    + QStringList{QStringLiteral("-t"), QStringLiteral("8"),
                                                                  QStringLiteral("-c:v"), QStringLiteral("mjpeg")}));
    const auto damaged = [&](int frames) {
        QByteArray bytes = video;
        qsizetype at = bytes.indexOf("movi");
        for (int frame = 0; frame < frames; ++frame) {
            at = bytes.indexOf("\xff\xd8\xff", at);
            EXPECT_GE(at, 0);
            bytes.replace(at, 600, QByteArray(600, '\0'));
        }
        return bytes;
    };
    const struct {
        const char *what;
        int damagedFrames;
        bool decodes;
    } cases[] = {
        {"whole", 0, true},
        {"first frame damaged", 1, true},
        {"the first 33 damaged", 33, false},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        ASSERT_TRUE(decoder.LoadFile(WriteFile(QStringLiteral("damaged.avi"), damaged(item.damagedFrames))));
        EXPECT_EQ(decoder.Decode(-1), item.decodes);
        QImage frame;
        EXPECT_EQ(decoder.CopyToBitmap(frame), item.decodes);
        if (item.decodes) {
            EXPECT_EQ(frame.size(), QSize(160, 120));
        }
    }
}

TEST_F(Decoder, FirstFrameOfAHugeFileReadsOnlyItsStart)
{
    const QString path = MakeMedia(QStringLiteral("huge.mp4"),
                                   Lavfi("testsrc=size=320x240:rate=25")
                                       + QStringList{QStringLiteral("-t"), QStringLiteral("1"), QStringLiteral("-pix_fmt"),
                                                     QStringLiteral("yuv420p"), QStringLiteral("-movflags"),
                                                     QStringLiteral("+faststart")});
    QFile file(path);
    ASSERT_TRUE(file.resize(qint64{1} << 30));  // sparse: costs no disk

    const int64_t before = BytesReadByProcess();
    ASSERT_TRUE(decoder.LoadFile(path));
    ASSERT_TRUE(decoder.Decode(-1));
    QImage frame;
    ASSERT_TRUE(decoder.CopyToBitmap(frame));
    EXPECT_EQ(frame.size(), QSize(320, 240));
    EXPECT_LT(BytesReadByProcess() - before, int64_t{16} << 20);
}

TEST_F(Decoder, CancelStopsAScanOfAHostileFile)
{
    const QString late = LateVideo();
    const qint64 firstCluster = ReadFile(late).indexOf(QByteArray::fromHex("1f43b675"));
    ASSERT_GT(firstCluster, 0);
    const struct {
        const char *what;
        QString path;
        bool opens;
    } cases[] = {
        {"header alone: the open scans", WithEndlessZeros(QStringLiteral("scan-open.mkv"), late, firstCluster), false},
        {"sound alone: the first frame scans", WithEndlessZeros(QStringLiteral("scan-frame.mkv"), late, 600000), true},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        std::atomic<bool> cancel{false};
        std::atomic<bool> opened{false};
        const int64_t before = BytesReadByProcess();
        std::future<bool> decoded = std::async(std::launch::async, [&] {
            TFFDecoder own;
            opened = own.LoadFile(item.path, &cancel);
            return opened && own.Decode(-1);
        });
        // Well into the zeros, so that the cancel finds the scan under way.
        while (BytesReadByProcess() - before < (int64_t{256} << 20)
               && decoded.wait_for(std::chrono::milliseconds(5)) == std::future_status::timeout) {
        }
        ASSERT_EQ(decoded.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the scan ended by itself";
        cancel = true;
        ASSERT_EQ(decoded.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the cancel went unheard";
        EXPECT_FALSE(decoded.get());
        EXPECT_EQ(opened, item.opens);
    }
}

TEST_F(Decoder, ManyHugePictureStreamsShareOneBound)
{
    // One grey 8192x8192 H.264 frame, a few kilobytes, and the same stream eight times over.
    const QString one = MakeMedia(QStringLiteral("huge-frame.mkv"),
                                  Lavfi("color=gray:size=8192x8192:rate=25:duration=0.04")
                                      + QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                                    QStringLiteral("ultrafast"), QStringLiteral("-level"), QStringLiteral("6.2"),
                                                    QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    QStringList copies{QStringLiteral("-i"), one};
    for (int i = 0; i < 8; ++i)
        copies << QStringLiteral("-map") << QStringLiteral("0:v");
    copies << QStringLiteral("-c") << QStringLiteral("copy");
    const struct {
        const char *what;
        QString path;
    } cases[] = {
        {"streams named in the header", MakeMedia(QStringLiteral("huge-frames.mkv"), copies)},
        {"streams found while reading", WithoutProgramTables(QStringLiteral("huge-frames-late.ts"),
                                                             MakeMedia(QStringLiteral("huge-frames.ts"), copies))},
    };

    const auto openPeak = [this](const QString &path) {
        ResetPeakMemory();
        EXPECT_TRUE(decoder.LoadFile(path));
        return PeakMemory();
    };
    const int64_t onePeak = openPeak(one);
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        const int64_t eightPeak = openPeak(item.path);
        // Eight bounds of their own took six and a half times one stream's peak; a sanitizer's
        // allocator adds what it keeps of freed memory.
        EXPECT_LT(eightPeak, 3 * onePeak)
            << "eight streams take " << (eightPeak >> 20) << " MiB, one " << (onePeak >> 20);
        EXPECT_EQ(decoder.VideoStreamCount(), 8);
    }
    // Each stream still decodes at the full bound once it is alone; only after the peaks, which
    // a decoded frame kept in memory would raise.
    for (const auto &item : cases) {
        SCOPED_TRACE(item.what);
        ASSERT_TRUE(decoder.LoadFile(item.path));
        ASSERT_TRUE(decoder.Decode(7));
        QImage frame;
        ASSERT_TRUE(decoder.CopyToBitmap(frame));
        EXPECT_EQ(frame.size(), QSize(8192, 8192));
    }
}

TEST_F(Decoder, ReopensAndCloses)
{
    ASSERT_TRUE(decoder.LoadFile(SolidVideo()));
    ASSERT_TRUE(decoder.Decode(-1));
    ASSERT_TRUE(decoder.LoadFile(Audio()));
    EXPECT_EQ(decoder.VideoStreamCount(), 0);
    EXPECT_FALSE(decoder.Decode(-1)) << "the video's decoder went with the video";

    ASSERT_TRUE(decoder.LoadFile(SolidVideo()));
    decoder.CloseFile();
    EXPECT_EQ(decoder.VideoStreamCount(), 0);
    EXPECT_EQ(decoder.FileStreamInfo().Duration, NoMediaTime);
    EXPECT_FALSE(decoder.Decode(-1));
    QImage frame;
    EXPECT_FALSE(decoder.CopyToBitmap(frame));

    ASSERT_TRUE(decoder.LoadFile(SolidVideo()));
    ASSERT_TRUE(decoder.Decode(-1));
    EXPECT_TRUE(decoder.CopyToBitmap(frame));
}

TEST_F(Decoder, DecodersOnSeveralThreadsStayApart)
{
    const QString paths[] = {SolidVideo(), AudioWithCover(), WidePixelVideo(), SolidVideo()};
    std::vector<std::thread> threads;
    std::vector<QSize> sizes(std::size(paths));
    for (size_t i = 0; i < std::size(paths); ++i) {
        threads.emplace_back([&, i] {
            TFFDecoder own;
            QImage frame;
            if (own.LoadFile(paths[i]) && own.Decode(-1) && own.CopyToBitmap(frame))
                sizes[i] = frame.size();
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(320, 240), QSize(64, 48), QSize(320, 240), QSize(320, 240)}));
}

} // namespace
} // namespace arkelo
