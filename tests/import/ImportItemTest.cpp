/*
 * Imports real files into a real archive in a temporary folder and checks both the records left in
 * the tree and the bytes read back. The fixture creates the archive, import() runs one batch from
 * begin() to commit(), and the readers fetch content, thumbnail or preview by item name through
 * the record found in the shared tree. Media clips are generated by the ffmpeg tool and probed
 * with the media pack. The later tests cover files that fail without stopping the batch, a cancel
 * that does stop it, and a pack that is not there.
 */
#include "ArchiveFixtures.h"

#include "core/archive/ArchiveFile.h"
#include "core/archive/ItemContent.h"
#include "core/archive/NodeTable.h"
#include "core/crypto/UnitCrc32.h"
#include "core/import/ImportBatch.h"
#include "core/media/MediaPack.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>

#include <atomic>
#include <chrono>
#include <future>

namespace arkelo {
namespace {

using test::ReadFileBytes;

// The one password for the whole document: the archive is created with it, and each import and
// read builds its archive reference from it.
const QString Password = QString::fromUtf16(test::TestPassword);

// Media fixtures come from the ffmpeg tool; they are a few kilobytes each.
void MakeMedia(const QString &path, const QStringList &inputAndCodecArguments)
{
    // The arguments go straight to the process without a shell, so paths need no quoting. The -y
    // lets the tool overwrite an existing file instead of asking, which would stall the test until
    // the timeout.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
                                               + inputAndCodecArguments + QStringList{path});
    // A fatal assertion leaves only this helper, not the test that called it; the test then goes
    // on and fails again at the import of the absent file.
    ASSERT_TRUE(ffmpeg.waitForFinished(60000)) << "ffmpeg did not finish";
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
}

// What the picture's own bytes say, as opposed to the sizes kept in the item's record.
struct ImageBytes {
    QByteArray format;
    QSize size;
};

ImageBytes Describe(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    // The reader opens the buffer itself. Format and size come from the reader without asking it
    // for the picture, so damage further on in the data would not show here.
    QImageReader reader(&buffer);
    return {reader.format(), reader.size()};
}

class ImportItemTest : public ::testing::Test {
protected:
    // The archive has to exist before a batch can add to it. CreateArchive also gets m_tree, the
    // same tree that import() adds to and item() searches.
    void SetUp() override { ASSERT_TRUE(CreateArchive(MakeArchiveRef(archive(), Password), m_tree).ok()); }

    QString archive() const { return m_dir.path(QStringLiteral("a.lkbx")); }
    QString path(const QString &name) const { return m_dir.path(name); }

    // Imports the files in one batch; returns each file's error code and leaves the records in m_tree.
    std::vector<ArchiveErrorCode> import(const QStringList &files, const ImportSettings &settings = packSettings())
    {
        // Uses begin(), addFile() and commit() in that order. A file that fails does not end the
        // loop, so the codes line up one to one with the files, and the commit must succeed even
        // when some of them failed.
        ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password), settings);
        EXPECT_TRUE(batch.begin().ok());
        std::vector<ArchiveErrorCode> codes;
        for (const QString &file : files)
            codes.push_back(batch.addFile(m_tree.root(), file).code);
        EXPECT_TRUE(batch.commit().ok());
        return codes;
    }

    // Names the folder of the media pack given by the build. Tests that need other limits start
    // from these settings and change the copy.
    static ImportSettings packSettings()
    {
        ImportSettings settings;
        settings.mediaPackFolder = QStringLiteral(ARKELO_MEDIA_PACK_DIR);
        return settings;
    }

    // Looks only at direct children of the root, where import() puts its files, and returns the
    // first of that name. The reference points into the tree, so it must not be kept past a change
    // to the tree.
    const TFileInfo &item(const QString &name) const
    {
        for (int i = 0; i < m_tree.root()->childCount(); ++i)
            if (m_tree.root()->child(i)->name() == name)
                return m_tree.root()->child(i)->info();
        // There is no record to return a reference to, and a fatal assertion cannot be used in a
        // function that returns a value; googletest reports the exception as a failure of the
        // test.
        throw std::runtime_error("no item " + name.toStdString());
    }

    QByteArray thumbnail(const QString &name) const
    {
        QByteArray bytes;
        // A failed read is recorded without stopping the test, and whatever is in the bytes is
        // still returned, so a check on them may fail as well.
        EXPECT_TRUE(ReadItemThumbnail(MakeArchiveRef(archive(), Password), item(name), bytes).ok());
        return bytes;
    }

    QByteArray preview(const QString &name) const
    {
        QByteArray bytes;
        EXPECT_TRUE(ReadItemPreviewPicture(MakeArchiveRef(archive(), Password), item(name), bytes).ok());
        return bytes;
    }

    QByteArray content(const QString &name) const
    {
        QByteArray bytes;
        EXPECT_TRUE(DecryptItemToMemory(MakeArchiveRef(archive(), Password), item(name), bytes).ok());
        return bytes;
    }

    test::TempDir m_dir;
    ArchiveTree m_tree;
};

TEST_F(ImportItemTest, PhotosAreStoredWithinTheMaximumWithAThumbnail)
{
    QImage wide(4000, 3000, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    ASSERT_TRUE(wide.save(path(QStringLiteral("wide.jpg")), "JPEG"));
    QImage small(64, 40, QImage::Format_RGB32);
    small.fill(Qt::red);
    ASSERT_TRUE(small.save(path(QStringLiteral("small.png")), "PNG"));

    ImportSettings settings = packSettings();
    settings.maxPhoto = {1920, 1080};
    ASSERT_EQ(import({path(QStringLiteral("wide.jpg")), path(QStringLiteral("small.png"))}, settings),
              (std::vector<ArchiveErrorCode>{ArchiveErrorCode::None, ArchiveErrorCode::None}));

    const TFileInfo &wideInfo = item(QStringLiteral("wide.jpg"));
    // The height sets the scale: 1080 / 3000 = 0.36, and 4000 x 0.36 = 1440, within the 1920
    // allowed. The record must hold the stored size, not the size of the source file.
    EXPECT_EQ(QSize(wideInfo.ImageWidth, wideInfo.ImageHeight), QSize(1440, 1080));
    EXPECT_EQ(Describe(content(QStringLiteral("wide.jpg"))).size, QSize(1440, 1080));
    EXPECT_EQ(Describe(content(QStringLiteral("wide.jpg"))).format, "jpeg");
    // The thumbnail is 64 wide, so its height is 3000 x 64 / 4000 = 48.
    EXPECT_EQ(Describe(thumbnail(QStringLiteral("wide.jpg"))).size, QSize(64, 48));
    EXPECT_LT(wideInfo.ThumbPostion, wideInfo.FilePostion);  // thumbnail first, then content

    // Within the maximum: the very bytes of the file, its CRC-32 the file's.
    const TFileInfo &smallInfo = item(QStringLiteral("small.png"));
    const std::vector<uint8_t> file = ReadFileBytes(path(QStringLiteral("small.png")));
    const QByteArray stored = content(QStringLiteral("small.png"));
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), file);
    EXPECT_EQ(smallInfo.FileCRC32, Crc32(file.data(), static_cast<int64_t>(file.size())));
    // At 64 x 40 the picture already fits a thumbnail and keeps its size.
    EXPECT_EQ(Describe(thumbnail(QStringLiteral("small.png"))).size, QSize(64, 40));
    // A photo has no separate preview picture, and -1 marks the missing position.
    EXPECT_EQ(smallInfo.VideoPhotoPostion, -1);
}

TEST_F(ImportItemTest, PhotosExpectedAheadAreStoredAsPreparedInTurnWhateverTheOrderOfAdding)
{
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        files << path(QStringLiteral("p%1.jpg").arg(i));
        // The widths are 300, 350, 400 and 450 under a maximum of 320, so p0 fits as it is and the
        // other three must be scaled. The differing widths and hues also make a picture stored
        // under the wrong name show up.
        QImage picture(300 + 50 * i, 200, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(60 * i, 200, 200));
        ASSERT_TRUE(picture.save(files.back(), "JPEG"));
    }
    ImportSettings settings = packSettings();
    settings.maxPhoto = {320, 320};
    {
        ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password), settings);
        ASSERT_TRUE(batch.begin().ok());
        // Announced after begin() and before the first addFile(), so that pictures can be prepared
        // ahead of being added.
        batch.expectFiles(files);
        // Out of order, and p1 only after the prefetch has dropped it.
        for (int index : {2, 0, 3, 1})
            ASSERT_TRUE(batch.addFile(m_tree.root(), files[index]).ok()) << index;
        ASSERT_TRUE(batch.commit().ok());
    }
    for (const QString &file : files) {
        const QString name = QFileInfo(file).fileName();
        const std::vector<uint8_t> bytes = ReadFileBytes(file);
        // The reference is made by calling ImportPhoto directly with the same bytes and maximum.
        // The comparison is byte for byte, so preparing ahead must not change the result in any
        // way.
        const auto inTurn = ImportPhoto(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())),
                                        settings.maxPhoto);
        ASSERT_TRUE(inTurn) << name.toStdString();
        EXPECT_EQ(content(name), inTurn->stored) << name.toStdString();
        EXPECT_EQ(thumbnail(name), inTurn->thumbnail) << name.toStdString();
        EXPECT_EQ(QSize(item(name).ImageWidth, item(name).ImageHeight), inTurn->size) << name.toStdString();
    }
}

TEST_F(ImportItemTest, VideoAndAudioGetTheirLengthAndFirstFramePictures)
{
    // The lavfi input generates the frames, so no media file has to be kept with the tests.
    MakeMedia(path(QStringLiteral("clip.mp4")), {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                 QStringLiteral("color=c=blue:size=160x90:rate=25:duration=2"),
                                                 QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")});
    MakeMedia(path(QStringLiteral("tone.wav")), {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                 QStringLiteral("sine=duration=1")});
    QImage cover(30, 20, QImage::Format_RGB32);
    cover.fill(Qt::green);
    ASSERT_TRUE(cover.save(path(QStringLiteral("cover.png"))));
    // Input 0 is the tone and input 1 the cover. Both are mapped, and the attached_pic disposition
    // marks the cover as album art instead of a moving picture.
    MakeMedia(path(QStringLiteral("song.mp3")), {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                 QStringLiteral("sine=duration=1"), QStringLiteral("-i"), path(QStringLiteral("cover.png")),
                                                 QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
                                                 QStringLiteral("-c:v"), QStringLiteral("png"), QStringLiteral("-disposition:v"),
                                                 QStringLiteral("attached_pic")});
    ASSERT_EQ(import({path(QStringLiteral("clip.mp4")), path(QStringLiteral("tone.wav")), path(QStringLiteral("song.mp3"))}),
              std::vector<ArchiveErrorCode>(3, ArchiveErrorCode::None));

    const TFileInfo &clip = item(QStringLiteral("clip.mp4"));
    // Durations are in microseconds: two seconds are 2e6, with a tenth of a second allowed for how
    // the container rounds it.
    EXPECT_NEAR(static_cast<double>(clip.Duration), 2e6, 0.1e6);
    EXPECT_EQ(QSize(clip.ImageWidth, clip.ImageHeight), QSize(160, 90));
    const QByteArray png = preview(QStringLiteral("clip.mp4"));
    EXPECT_EQ(Describe(png).format, "png");
    const QImage frame = QImage::fromData(png);
    EXPECT_EQ(frame.size(), QSize(160, 90));
    // The frame has been through lossy YUV coding, so the centre is only required to be strongly
    // blue, not exactly 255.
    EXPECT_GT(qBlue(frame.pixel(80, 45)), 200);
    EXPECT_EQ(Describe(thumbnail(QStringLiteral("clip.mp4"))).format, "bmp");
    // 160 x 90 brought to a width of 64 gives 90 x 64 / 160 = 36 rows.
    EXPECT_EQ(Describe(thumbnail(QStringLiteral("clip.mp4"))).size, QSize(64, 36));
    EXPECT_LT(clip.VideoPhotoPostion, clip.ThumbPostion);  // preview, thumbnail, content
    EXPECT_LT(clip.ThumbPostion, clip.FilePostion);
    const std::vector<uint8_t> file = ReadFileBytes(path(QStringLiteral("clip.mp4")));
    EXPECT_EQ(clip.FileCRC32, Crc32(file.data(), static_cast<int64_t>(file.size())));

    const TFileInfo &tone = item(QStringLiteral("tone.wav"));
    EXPECT_NEAR(static_cast<double>(tone.Duration), 1e6, 0.1e6);
    // Sound without a cover has no picture at all: -1 for the sides and the preview position, and
    // a thumbnail size of 0.
    EXPECT_EQ(tone.ImageWidth, -1);
    EXPECT_EQ(tone.ImageHeight, -1);
    EXPECT_EQ(tone.VideoPhotoPostion, -1);
    EXPECT_EQ(tone.ThumbSize, 0);

    const TFileInfo &song = item(QStringLiteral("song.mp3"));
    // For sound with a cover the sides are those of the cover, and the thumbnail keeps 30 x 20
    // because small pictures are not enlarged.
    EXPECT_EQ(QSize(song.ImageWidth, song.ImageHeight), QSize(30, 20));
    EXPECT_EQ(Describe(thumbnail(QStringLiteral("song.mp3"))).size, QSize(30, 20));
}

TEST_F(ImportItemTest, WhatCannotBeDecodedFailsOnlyItsOwnFile)
{
    for (const char *name : {"fake.jpg", "fake.mp4", "fake.mp3"}) {
        // The file object ends with each turn of the loop, which flushes and closes it before the
        // import reads the file.
        QFile file(path(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(5000, 'z'));
    }
    QFile text(path(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("kept");
    // Closed by hand because the object lives on through the import; unflushed text could
    // otherwise be absent from the disk.
    text.close();

    const std::vector<ArchiveErrorCode> codes =
        import({path(QStringLiteral("fake.jpg")), path(QStringLiteral("fake.mp4")), path(QStringLiteral("fake.mp3")),
                path(QStringLiteral("notes.txt"))});
    EXPECT_EQ(codes, (std::vector<ArchiveErrorCode>{ArchiveErrorCode::PhotoUndecodable, ArchiveErrorCode::MediaUnreadable,
                                                    ArchiveErrorCode::MediaUnreadable, ArchiveErrorCode::None}));
    for (ArchiveErrorCode code : codes)
        EXPECT_TRUE(code == ArchiveErrorCode::None || IsFileOnlyFailure(code));
    // Only the text file has a node: a file that failed must leave nothing behind in the tree.
    ASSERT_EQ(m_tree.root()->childCount(), 1);
    EXPECT_EQ(content(QStringLiteral("notes.txt")), "kept");
}

TEST_F(ImportItemTest, ACancelWhileAVideoIsProbedStopsTheBatch)
{
    // A Matroska header and then zeros to 64 GiB (sparse): opening it scans them for minutes.
    const QString source = path(QStringLiteral("source.mkv"));
    MakeMedia(source, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("testsrc=size=64x48:rate=25:duration=1"), QStringLiteral("-c:v"),
                       QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                       QStringLiteral("-live"), QStringLiteral("1")});
    const std::vector<uint8_t> bytes = ReadFileBytes(source);
    const QByteArray media(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
    // If the marker is not found, indexOf gives -1 and left(-1) is empty, which the next assertion
    // catches.
    const QByteArray header = media.left(media.indexOf(QByteArray::fromHex("1f43b675")));  // up to the first cluster
    ASSERT_FALSE(header.isEmpty());
    QFile hostile(path(QStringLiteral("hostile.mkv")));
    ASSERT_TRUE(hostile.open(QIODevice::WriteOnly));
    hostile.write(header);
    // Growing the file this way writes no data. The shift is done in 64 bits because 64 << 30 does
    // not fit an int.
    ASSERT_TRUE(hostile.resize(qint64{64} << 30));
    hostile.close();

    ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password), packSettings());
    ASSERT_TRUE(batch.begin().ok());
    std::atomic<bool> cancel{false};
    ContentProgress progress;
    progress.cancel = &cancel;
    // addFile blocks, so it runs on another thread while this one sets the flag. The future waits
    // for its task when destroyed and is declared after the batch, the flag and the progress, so
    // they outlive the task even if an assertion leaves the test early.
    std::future<ArchiveError> added =
        std::async(std::launch::async, [&] { return batch.addFile(m_tree.root(), hostile.fileName(), nullptr, progress); });
    // Still running after a second means the cancel below lands in the middle of the work; a call
    // that had already returned would prove nothing.
    ASSERT_EQ(added.wait_for(std::chrono::seconds(1)), std::future_status::timeout) << "the probe ended by itself";
    cancel = true;
    ASSERT_EQ(added.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the cancel went unheard";
    const ArchiveError error = added.get();
    EXPECT_EQ(error.code, ArchiveErrorCode::Cancelled) << error.message.toStdString();
    // A cancel must not count as a failure of this one file, or a caller would skip it and carry
    // on with the next.
    EXPECT_FALSE(IsFileOnlyFailure(error.code));
}

TEST_F(ImportItemTest, AMissingMediaPackFailsEachMediaFileButNotTheOthers)
{
    if (MediaPackLoaded())
        GTEST_SKIP() << "the pack stays loaded once loaded; CTest runs this test in a process of its own";
    QFile video(path(QStringLiteral("v.mp4")));
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    // The content is no video, yet the expected code is MediaPackMissing and not MediaUnreadable:
    // the absent pack is reported before the content can be judged.
    video.write("not looked at");
    video.close();
    QImage photo(10, 10, QImage::Format_RGB32);
    photo.fill(Qt::white);
    ASSERT_TRUE(photo.save(path(QStringLiteral("p.bmp"))));

    ImportSettings settings;
    settings.mediaPackFolder = m_dir.path(QStringLiteral("no-such-folder"));
    EXPECT_EQ(import({path(QStringLiteral("v.mp4")), path(QStringLiteral("p.bmp"))}, settings),
              (std::vector<ArchiveErrorCode>{ArchiveErrorCode::MediaPackMissing, ArchiveErrorCode::None}));
}

} // namespace
} // namespace arkelo
