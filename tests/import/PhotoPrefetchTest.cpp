/*
 * Checks that a photo prepared ahead by PhotoPrefetch equals what PreparePhoto gives for the same
 * path. The files are written first, announced with expect and then fetched with take, where an
 * empty result leaves the photo to the caller. The cases vary the order of taking and the number
 * of threads, and include a file that is no picture and one that does not exist.
 */
#include "ArchiveFixtures.h"
#include "PictureFixtures.h"

#include "core/import/PhotoPrefetch.h"

#include <gtest/gtest.h>

#include <QFile>

namespace arkelo {
namespace {

// An empty `taken` means nothing was prepared; a filled one may still lack a photo, with or
// without an error code. The second assertion guards the reads of taken->photo. A failed assertion
// leaves only this helper, so the calling test goes on.
void ExpectSamePreparation(const std::optional<PreparedPhoto> &taken, const PreparedPhoto &inTurn, const QString &path)
{
    ASSERT_TRUE(taken) << path.toStdString();
    EXPECT_EQ(taken->error.code, inTurn.error.code) << path.toStdString();
    ASSERT_EQ(taken->photo.has_value(), inTurn.photo.has_value()) << path.toStdString();
    if (inTurn.photo) {
        EXPECT_EQ(taken->photo->stored, inTurn.photo->stored) << path.toStdString();
        EXPECT_EQ(taken->photo->thumbnail, inTurn.photo->thumbnail) << path.toStdString();
        EXPECT_EQ(taken->photo->size, inTurn.photo->size) << path.toStdString();
    }
}

TEST(PhotoPrefetch, TakesWhatAPreparationInTurnGivesInAnyOrderOfTaking)
{
    test::TempDir dir;
    // Each photo differs in size, so that one handed out for another shows.
    QStringList files;
    for (int i = 0; i < 6; ++i) {
        const QString path = dir.path(QStringLiteral("p%1.jpg").arg(i));
        // Closed at the end of each round, so the bytes are on disk before a prefetch reads them.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::Encoded(test::Quadrants(200 + 40 * i, 150), "jpeg"));
        files << path;
    }
    QFile broken(dir.path(QStringLiteral("broken.jpg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(3000, 'x'));
    // This QFile lives until the test ends, so it is closed by hand to flush its bytes.
    broken.close();
    // Index 6 is the broken file, index 7 one that was never created.
    files << broken.fileName() << dir.path(QStringLiteral("missing.jpg"));
    const PhotoLimit limit{150, 150};

    // Taking index 2 first drops 0 and 1, so the later take of 0 is empty; taking 5 then drops 3
    // and 4. The broken and missing files count as prepared too, since their outcome is handed
    // over like a photo.
    const struct {
        const char *name;
        int threads;
        std::vector<int> takes;     // indexes into files
        std::vector<bool> prepared;  // whether each take comes back prepared
    } cases[] = {
        {"in order, one thread", 1, {0, 1, 2, 3, 4, 5, 6, 7}, {true, true, true, true, true, true, true, true}},
        {"in order, three threads", 3, {0, 1, 2, 3, 4, 5, 6, 7}, {true, true, true, true, true, true, true, true}},
        {"skips drop the photos before", 2, {2, 0, 5, 3, 7}, {true, false, true, false, true}},
        {"a photo taken twice", 2, {1, 1, 6}, {true, false, true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PhotoPrefetch prefetch(limit, c.threads);
        prefetch.expect(files);
        for (size_t i = 0; i < c.takes.size(); ++i) {
            const QString path = files[c.takes[i]];
            const std::optional<PreparedPhoto> taken = prefetch.take(path);
            if (!c.prepared[i]) {
                EXPECT_FALSE(taken) << path.toStdString();
                continue;
            }
            ExpectSamePreparation(taken, PreparePhoto(path, limit), path);
        }
    }

    // What each file gives in turn, for the cases above to be worth their while.
    EXPECT_EQ(PreparePhoto(files[1], limit).photo->size, QSize(150, 94));
    // No picture and no error: a file that does not decode is told apart from one that cannot be
    // read.
    EXPECT_FALSE(PreparePhoto(files[6], limit).photo);
    EXPECT_FALSE(PreparePhoto(files[6], limit).error);
    EXPECT_EQ(PreparePhoto(files[7], limit).error.code, ArchiveErrorCode::FileSystem);
}

TEST(PhotoPrefetch, ExpectationsAddUpAndAnUnexpectedPhotoIsLeftToTheCaller)
{
    test::TempDir dir;
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << dir.path(QStringLiteral("q%1.png").arg(i));
        ASSERT_TRUE(test::Quadrants(90 + i, 70).save(files.back(), "PNG"));
    }
    PhotoPrefetch prefetch({}, 2);
    EXPECT_FALSE(prefetch.take(files[0]));
    prefetch.expect({files[0]});
    prefetch.expect({files[1], files[2]});
    // An unknown path must not use up the expected ones, all three of which are still taken below.
    EXPECT_FALSE(prefetch.take(dir.path(QStringLiteral("other.png"))));
    for (const QString &file : files)
        ExpectSamePreparation(prefetch.take(file), PreparePhoto(file, {}), file);
}

} // namespace
} // namespace arkelo
