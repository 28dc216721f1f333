// The slideshow's order and timing with short intervals: in order from the item it starts
// at, shuffled, once or in a loop, videos left out or played through, pause and stop.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/viewers/Slideshow.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::ItemSpec;

TEST(SlideshowRound, InOrderFromTheFirstOrShuffledAfterIt)
{
    // The fixed seed makes the shuffles repeat from run to run, so the count of orders below
    // cannot fail by chance on some runs. All cases draw from this one generator, so adding a case
    // changes the shuffles of those after it.
    QRandomGenerator random(7);
    const struct {
        // A `first` of -1 names no starting item: in order the round then begins at 0, and
        // shuffled any item may lead.
        int count, first;
        std::vector<int> inOrder;
    } cases[] = {
        {4, 0, {0, 1, 2, 3}},
        {4, 2, {2, 3, 0, 1}},
        {4, -1, {0, 1, 2, 3}},
        {1, 0, {0}},
        {0, 0, {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SlideshowRound(c.count, c.first, false, random), c.inOrder) << c.count << " from " << c.first;
        std::set<std::vector<int>> orders;
        for (int round = 0; round < 20; ++round) {
            std::vector<int> shuffled = SlideshowRound(c.count, c.first, true, random);
            // The front is checked only where a start was given and the round holds something, as
            // front() on an empty vector is undefined.
            if (c.first >= 0 && c.count > 0) {
                EXPECT_EQ(shuffled.front(), c.first);
            }
            orders.insert(shuffled);
            std::sort(shuffled.begin(), shuffled.end());
            std::vector<int> all = c.inOrder;
            std::sort(all.begin(), all.end());
            EXPECT_EQ(shuffled, all) << "each item once";
        }
        // Four items after a given first leave six orders, of which twenty rounds meet several.
        if (c.count == 4) {
            // With `first` at -1 nothing is pinned, so all 24 orders of four items are possible
            // and the bound of three or more is easier still to reach.
            EXPECT_GT(orders.size(), 2u) << c.first;
        }
    }
}

class SlideshowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        archive.fileName = dir.filePath(QStringLiteral("s.lkbx"));
        archive.keys = KeysOfPassword(QStringLiteral("pw"));
        {
            // The inner block ends the builder's life before the model loads the same file; save()
            // has to come first or there is nothing to load.
            test::ArchiveBuilder b(archive.fileName, QStringLiteral("pw"));
            ArchiveNode *folder = b.folder(b.root(), QStringLiteral("f"));
            const QByteArray png = test::PngBytes(test::SolidImage(8, 8, Qt::red));
            b.item(folder, QStringLiteral("p0"), ItemKind::Photo, {png, 8, 8});
            b.item(folder, QStringLiteral("p1"), ItemKind::Photo, {png, 8, 8});
            // The bytes need not be a real video, since the show only signals that one should
            // play. The last number is its length: 300000 stands for the 300 ms that the interval
            // test expects.
            b.item(folder, QStringLiteral("v"), ItemKind::Video, {QByteArray("not played here"), 8, 8, 300000});
            b.item(folder, QStringLiteral("p2"), ItemKind::Photo, {png, 8, 8});
            b.item(folder, QStringLiteral("p3"), ItemKind::Photo, {png, 8, 8});
            b.save();
        }
        ASSERT_TRUE(model.load(archive).ok());
        ArchiveNode *folder = model.tree().root()->child(0);
        // The handles keep the folder's order, and the indexes given to start() count the video
        // even when videos are left out: 3 is p2, not p3.
        for (int i = 0; i < folder->childCount(); ++i)
            items.emplace_back(&model, folder->child(i));
        // Photos and videos are noted in the same list, so a test can check the order across both
        // kinds.
        QObject::connect(&show, &Slideshow::showPhoto, [this](const NodeHandle &node) { note(node); });
        QObject::connect(&show, &Slideshow::playVideo, [this](const NodeHandle &node) { note(node); });
        QObject::connect(&show, &Slideshow::stopped, [this] { ++stops; });
        clock.start();
    }

    void note(const NodeHandle &node)
    {
        // The name is copied at once, so the order can still be read after the model is cleared.
        // Both lists grow together: at[i] is the time of shown[i].
        shown.push_back(node.get()->name());
        at.push_back(clock.elapsed());
    }

    // Runs the events until `count` items were shown or the show stopped.
    void runUntil(size_t count, int limitMs = 5000)
    {
        QElapsedTimer waited;
        waited.start();
        // The time limit lets a stalled show fail the checks that follow instead of hanging the
        // test. A nonzero `stops` ends the loop before any event runs.
        while (size_t(shown.size()) < count && stops == 0 && waited.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    QString order() const { return shown.join(u' '); }

    test::QuietSettings quiet;
    QTemporaryDir dir;
    OpenArchive archive;
    NodeTreeModel model;
    std::vector<NodeHandle> items;  // p0 p1 v p2 p3
    Slideshow show;
    QElapsedTimer clock;
    QStringList shown;
    std::vector<qint64> at;
    int stops = 0;
};

TEST_F(SlideshowTest, ShowsEachItemForTheIntervalInItsOrder)
{
    const struct {
        const char *name;
        int first;
        // The values are the interval in milliseconds, then whether to loop, to shuffle and to
        // play videos.
        SlideshowOptions options;
        // A count of 10, more than one round holds, makes runUntil wait for the show's own stop.
        // The loop's 6 goes past its round of four, so it also shows that the second round begins
        // at p2 again.
        size_t count;
        const char *order;
        bool stopsByItself;
    } cases[] = {
        {"once, videos left out", 1, {40, false, false, false}, 10, "p1 p2 p3 p0", true},
        {"in a loop", 3, {40, true, false, false}, 6, "p2 p3 p0 p1 p2 p3", false},
        {"videos played", 0, {40, false, false, true}, 10, "p0 p1 v p2 p3", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        at.clear();
        // The cases share one show and one fixture; a `stops` left at 1 would make runUntil return
        // at once.
        stops = 0;
        show.start(items, c.first, c.options, 1);
        ASSERT_EQ(shown.size(), 1) << "the first item at once";
        runUntil(c.count);
        if (c.stopsByItself) {
            EXPECT_EQ(stops, 1);
            EXPECT_FALSE(show.running());
        } else {
            EXPECT_TRUE(show.running());
            show.stop();
            EXPECT_EQ(stops, 1);
        }
        EXPECT_EQ(order(), QString::fromLatin1(c.order));
        for (size_t i = 1; i < at.size(); ++i) {
            // A video is shown for its length (300 ms) rather than the interval.
            const qint64 least = shown[int(i) - 1] == u"v" ? 300 : c.options.intervalMs;
            // Only a lower bound is checked, because a busy machine can stretch a gap.
            EXPECT_GE(at[i] - at[i - 1], least) << "before " << shown[int(i)].toStdString();
        }
    }
}

TEST_F(SlideshowTest, ShuffledRoundsShowEveryPhotoOnceAndNoneTwiceInARow)
{
    show.start(items, 1, {20, true, true, false}, 99);
    // Twelve items are three rounds of the four photos, the video being left out.
    runUntil(12);
    show.stop();
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown.front(), u"p1");
    for (int round = 0; round < 3; ++round) {
        QStringList photos = shown.mid(round * 4, 4);
        photos.sort();
        EXPECT_EQ(photos.join(u' '), QStringLiteral("p0 p1 p2 p3")) << round;
    }
    // This covers the seams between rounds too, at 4 and 8, where a fresh shuffle could otherwise
    // begin with the photo just shown.
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_NE(shown[i], shown[i - 1]) << i;
    EXPECT_NE(shown.mid(0, 4), shown.mid(4, 4)) << "each round is shuffled anew";
}

TEST_F(SlideshowTest, APauseHoldsTheShowAndAResumeGivesAWholeInterval)
{
    show.start(items, 0, {60, false, false, false}, 1);
    show.togglePause();
    EXPECT_TRUE(show.paused());
    QElapsedTimer paused;
    paused.start();
    // 200 ms is more than three intervals of 60, so a timer still running would show p1 here.
    while (paused.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(order(), QStringLiteral("p0")) << "nothing while paused";
    // The time is taken before resuming, so the gap measured from it is not shorter than the wait
    // itself.
    const qint64 resumed = clock.elapsed();
    show.togglePause();
    runUntil(2);
    ASSERT_EQ(order(), QStringLiteral("p0 p1"));
    EXPECT_GE(at[1] - resumed, 60);
}

TEST_F(SlideshowTest, AVideoThatEndsEarlyLetsTheShowGoOnAtOnce)
{
    // No events are run in this test, so no timer can move the show on: each step seen comes from
    // videoEnded() itself.
    show.start(items, 2, {2000, false, false, true}, 1);
    ASSERT_EQ(order(), QStringLiteral("v"));
    show.videoEnded();
    EXPECT_EQ(order(), QStringLiteral("v p2"));
    // For a photo the player's news means nothing.
    show.videoEnded();
    EXPECT_EQ(order(), QStringLiteral("v p2"));
    show.stop();
}

TEST_F(SlideshowTest, ItemsOfAClosedArchiveEndTheShow)
{
    // The loop is on, so the show would not end by reaching its last item; what ends it is that
    // the handles' nodes are gone after clear().
    show.start(items, 0, {20, true, false, false}, 1);
    model.clear();
    runUntil(5, 500);
    EXPECT_EQ(order(), QStringLiteral("p0"));
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(show.running());
}

} // namespace
} // namespace arkelo
