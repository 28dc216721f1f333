// The photo viewer's reads: a quick reduced picture first for a large JPEG, the sharp one
// after it, photos read ahead held decoded until shown, and nothing held after a clear.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "gui/common/PhotoReads.h"
#include "gui/session/OpenArchive.h"
#include "gui/session/NodeTreeModel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImageWriter>

#include <functional>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

// Red, green, blue and white quarters, top-left to bottom-right.
QImage Quadrants(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The upper half is red and green, the lower left blue; the lower right keeps the white of the
    // fill.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (y < height / 2 || x < width / 2)
                image.setPixelColor(x, y, y < height / 2 ? (x < width / 2 ? Qt::red : Qt::green) : Qt::blue);
    return image;
}

QByteArray Encoded(const QImage &image, const char *format, const QString &text = {})
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!text.isEmpty())
        writer.setText(QStringLiteral("note"), text);
    writer.write(image);
    return bytes;
}

// The EXIF orientation 6 (a quarter turn clockwise when shown) put into a JPEG.
QByteArray TurnedJpeg(const QByteArray &jpeg)
{
    const char exif[] = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1,
                         0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0};
    // The segment's length counts its own two bytes but not the marker before them: 2 + 32 = 34,
    // written high byte first as 0x00 0x22.
    const int length = 2 + int(sizeof exif);
    // The segment goes right behind the two bytes that open every JPEG, and the rest of the file
    // follows unchanged.
    return jpeg.left(2) + QByteArray("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + QByteArray(exif, sizeof exif)
         + jpeg.mid(2);
}

// Names the colours at the centres of the four quarters, row by row, so an upright picture gives
// "RGBW". The centres lie far from the edges, where JPEG compression blurs colours. After a
// quarter turn clockwise the old lower left is at the top left, which gives "BRWG".
std::string Corners(const QImage &image)
{
    std::string colours;
    for (QPoint at : {QPoint(image.width() / 4, image.height() / 4), QPoint(image.width() * 3 / 4, image.height() / 4),
                      QPoint(image.width() / 4, image.height() * 3 / 4), QPoint(image.width() * 3 / 4, image.height() * 3 / 4)}) {
        const QColor c = image.pixelColor(at);
        // White is tested first because it also passes the tests for red and for green; whatever
        // passes none counts as blue.
        colours += c.red() > 200 && c.green() > 200 ? 'W' : c.red() > 200 ? 'R' : c.green() > 200 ? 'G' : 'B';
    }
    return colours;
}

// Runs the event loop until the condition holds or ten seconds have passed. The condition is asked
// once more at the end, so a timeout gives false and the caller's assertion fails.
bool WaitFor(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class PhotoReadsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        archive.fileName = dir.filePath(QStringLiteral("r.lkbx"));
        archive.keys = KeysOfPassword(QStringLiteral("pw"));
        // Keeps a copy of each stage in order of arrival, so tests can check how many came and
        // which came first.
        QObject::connect(&reads, &PhotoReads::stageArrived, [this](const PhotoStage &stage) { stages.push_back(stage); });
    }

    // The index is the position in the list given to build(). The reference points into the
    // model's tree, so build() must have run.
    const TFileInfo &item(int index) const { return model.tree().root()->child(index)->info(); }

    void build(const std::vector<test::ItemSpec> &photos)
    {
        {
            // The builder lives in a block of its own and is gone before the model loads the saved
            // file.
            test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
            for (size_t i = 0; i < photos.size(); ++i)
                b.item(b.root(), QStringLiteral("p%1").arg(i), ItemKind::Photo, photos[i]);
            b.save();
        }
        ASSERT_TRUE(model.load(archive).ok());
    }

    test::QuietSettings quiet;
    QTemporaryDir dir;
    OpenArchive archive;
    NodeTreeModel model;
    PhotoReads reads;
    std::vector<PhotoStage> stages;
};

TEST_F(PhotoReadsTest, ALargeJpegComesQuickAndReducedFirstThenSharp)
{
    const QImage upright = Quadrants(1600, 1200);
    // The sizes stated are those of the photo as shown: the turned JPEG holds 1600 x 1200 pixels
    // but is listed as 1200 x 1600.
    build({{Encoded(upright, "jpeg"), 1600, 1200},
           {TurnedJpeg(Encoded(upright, "jpeg")), 1200, 1600},
           {Encoded(upright, "png"), 1600, 1200},
           {Encoded(Quadrants(300, 200), "jpeg"), 300, 200}});
    // The quick picture is the smallest reduction by halves that still covers the panel. For 1600
    // x 1200 and a panel 500 wide, a quarter (400) is too narrow, so the half, 800 x 600, comes.
    // For a panel 900 wide even the half is too narrow, and only the sharp picture arrives.
    const struct {
        int item;
        QSize shown;
        QSize quick;  // empty: no quick picture
        QSize photo;
        const char *corners;
    } cases[] = {
        {0, {400, 300}, {400, 300}, {1600, 1200}, "RGBW"},  // a quarter still covers the panel
        {0, {500, 300}, {800, 600}, {1600, 1200}, "RGBW"},
        {0, {900, 700}, {}, {1600, 1200}, "RGBW"},          // less than twice the panel
        {1, {300, 400}, {300, 400}, {1200, 1600}, "BRWG"},  // turned before and after
        {2, {100, 100}, {}, {1600, 1200}, "RGBW"},          // only a JPEG decodes reduced
        {3, {200, 150}, {}, {300, 200}, "RGBW"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        stages.clear();
        // Several cases show the same item; if it were still held decoded, it would arrive sharp
        // at once with no quick stage.
        reads.clear();
        reads.show(archive, item(c.item), c.shown);
        EXPECT_TRUE(reads.pending());
        ASSERT_TRUE(WaitFor([&] { return !reads.pending(); }));
        // This must stop the test on failure, since the lines below index into `stages`.
        ASSERT_EQ(stages.size(), c.quick.isEmpty() ? 1u : 2u);
        if (!c.quick.isEmpty()) {
            EXPECT_FALSE(stages[0].sharp);
            EXPECT_EQ(stages[0].picture.size(), c.quick);
            // The quick stage already reports the size of the full photo, not that of its reduced
            // picture.
            EXPECT_EQ(stages[0].photoSize, c.photo);
            EXPECT_EQ(Corners(stages[0].picture), c.corners);
        }
        const PhotoStage &sharp = stages.back();
        EXPECT_TRUE(sharp.sharp);
        EXPECT_TRUE(sharp.warning.isEmpty());
        EXPECT_EQ(sharp.picture.size(), c.photo);
        EXPECT_EQ(sharp.photoSize, c.photo);
        EXPECT_EQ(Corners(sharp.picture), c.corners);
        EXPECT_EQ(sharp.picture.format(), QImage::Format_RGB32);
        EXPECT_TRUE(reads.holds(archive, item(c.item)));
    }
}

TEST_F(PhotoReadsTest, PhotosReadAheadAreHeldUntilShownAndLetGoWhenNoLongerBeside)
{
    std::vector<test::ItemSpec> photos;
    // Each photo has a width of its own, 200 to 203, by which the test tells which one was
    // delivered.
    for (int i = 0; i < 4; ++i)
        photos.push_back({Encoded(Quadrants(200 + i, 100), "png"), 200 + i, 100});
    build(photos);

    reads.show(archive, item(1), {50, 50});
    reads.readAhead(archive, {item(2), item(0)});
    ASSERT_TRUE(WaitFor([&] { return reads.holds(archive, item(0)) && reads.holds(archive, item(2)) && !reads.pending(); }));
    ASSERT_EQ(stages.size(), 1u) << "only the shown photo is delivered";
    EXPECT_EQ(stages[0].picture.width(), 201);

    // A step on: the photo read ahead is delivered as soon as the window turns to it, sharp.
    stages.clear();
    // The photo is already held, yet show() does not deliver it before returning: it is still
    // pending, and one turn of the event loop brings it.
    reads.show(archive, item(2), {50, 50});
    EXPECT_TRUE(reads.pending());
    QCoreApplication::processEvents();
    ASSERT_EQ(stages.size(), 1u);
    EXPECT_TRUE(stages[0].sharp);
    EXPECT_EQ(stages[0].picture.width(), 202);
    EXPECT_FALSE(reads.pending());

    // The new neighbours of item 2 are 3 and 1. Item 0 is let go within the call, while item 1,
    // shown earlier, is still held without waiting for a read.
    reads.readAhead(archive, {item(3), item(1)});
    EXPECT_FALSE(reads.holds(archive, item(0))) << "no longer beside the shown photo";
    EXPECT_TRUE(reads.holds(archive, item(1)));
    EXPECT_TRUE(reads.holds(archive, item(2)));

    // Item 3 may still be on its way here; the clear covers it as well as the photos held.
    reads.clear();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(reads.holds(archive, item(i))) << i;
    EXPECT_FALSE(reads.pending());
}

TEST_F(PhotoReadsTest, ADamagedPhotoArrivesSharpWithItsWarning)
{
    // The picture itself is intact and only its checksum is wrong, yet no picture may be
    // delivered. The second item is the reverse: its checksum is left alone, but its bytes are no
    // image.
    test::ItemSpec damaged(Encoded(Quadrants(100, 100), "png"), 100, 100);
    damaged.corruptCrc = true;
    build({damaged, {QByteArray("no picture at all"), 10, 10}});
    const struct {
        int item;
        QString warning;
    } cases[] = {
        {0, QStringLiteral("解密照片文件CRC32检验码错误。")},
        {1, QStringLiteral("照片文件无法显示，它的内容不是可以识别的图片格式。")},
    };
    for (const auto &c : cases) {
        stages.clear();
        reads.show(archive, item(c.item), {50, 50});
        ASSERT_TRUE(WaitFor([&] { return !reads.pending(); }));
        ASSERT_EQ(stages.size(), 1u);
        // A failed read also ends with a sharp stage, one with a null picture and a warning, so
        // pending() turns false and the viewer is not left waiting.
        EXPECT_TRUE(stages[0].sharp);
        EXPECT_TRUE(stages[0].picture.isNull());
        EXPECT_EQ(stages[0].warning, c.warning);
    }
}

} // namespace
} // namespace arkelo
