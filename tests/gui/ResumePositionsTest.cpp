// Where long items stopped: which items and positions are kept, how an item is known again,
// and what the file in the state folder shows of them.

#include "core/archive/ArchiveRef.h"
#include "gui/player/ResumePositions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace arkelo {
namespace {

// Durations and positions are counted in microseconds, so 10 * Minute is 600,000,000.
constexpr int64_t Minute = 60'000'000;

// `position` is where the item's content lies in the archive file, not a playing time. File size
// is the same for all, so two items with one duration differ only by position or CRC-32.
TFileInfo Item(ItemKind kind, int64_t duration, int64_t position, uint32_t crc = 0x1234abcd)
{
    TFileInfo info{};
    info.ImageIndex = static_cast<int32_t>(kind);
    info.Duration = duration;
    info.FilePostion = position;
    info.FileSize = 5'000'000;
    info.FileCRC32 = crc;
    return info;
}

// `folder` must be declared before `positions`, whose initializer takes the folder's path. Each
// test gets a fresh folder, so nothing remembered in one test can be found in another.
class ResumePositionsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    ResumePositions positions{folder.path()};
    ArchiveRef archive = MakeArchiveRef(QStringLiteral("a.lkbx"), QStringLiteral("pw"));
};

TEST_F(ResumePositionsTest, KeepsOnlyLongItemsStoppedBetweenTheirEnds)
{
    struct Case {
        const char *name;
        TFileInfo item;
        int64_t stoppedAt;
        std::optional<int64_t> resumesAt;
    };
    // Each case has its own file position, so no case can find what another left behind. The
    // limits are tried from both sides: an item of exactly MinDuration is kept and one a
    // microsecond shorter is not, while the last case leaves Margin - 1 until the end.
    const Case cases[] = {
        {"a long video", Item(ItemKind::Video, 10 * Minute, 1000), 4 * Minute, 4 * Minute},
        {"a long audio item", Item(ItemKind::Audio, 10 * Minute, 2000), 5 * Minute, 5 * Minute},
        {"just long enough", Item(ItemKind::Video, ResumePositions::MinDuration, 3000), Minute, Minute},
        {"too short", Item(ItemKind::Video, ResumePositions::MinDuration - 1, 4000), Minute, std::nullopt},
        {"not media", Item(ItemKind::Other, 10 * Minute, 5000), Minute, std::nullopt},
        {"near the start", Item(ItemKind::Video, 10 * Minute, 6000), ResumePositions::Margin - 1, std::nullopt},
        {"near the end", Item(ItemKind::Video, 10 * Minute, 7000), 10 * Minute - ResumePositions::Margin + 1,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        positions.Remember(archive, c.item, c.stoppedAt);
        EXPECT_EQ(positions.Find(archive, c.item), c.resumesAt);
    }
    // Each kept one is still there after the others were added.
    EXPECT_EQ(positions.Find(archive, cases[0].item), 4 * Minute);
}

TEST_F(ResumePositionsTest, AnItemIsKnownByItsContentNotItsRecord)
{
    const TFileInfo item = Item(ItemKind::Video, 10 * Minute, 1000);
    positions.Remember(archive, item, 3 * Minute);
    // Only Level and TextLen change, fields of the record that say nothing about the content, so
    // the position must still be found.
    TFileInfo renamed = item;
    renamed.Level = 4;
    renamed.TextLen = 9;
    EXPECT_EQ(positions.Find(archive, renamed), 3 * Minute);
    struct Case {
        const char *name;
        TFileInfo other;
    };
    // Each of these differs from the remembered item in one value: file position 1016 instead of
    // 1000, or CRC-32 7 instead of the default.
    const Case others[] = {{"elsewhere in the file", Item(ItemKind::Video, 10 * Minute, 1016)},
                           {"another CRC-32", Item(ItemKind::Video, 10 * Minute, 1000, 7)}};
    for (const Case &c : others) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(positions.Find(archive, c.other));
    }
    // The file name stays the same and only the password differs, which must lead to a separate
    // positions file.
    const ArchiveRef otherPassword = MakeArchiveRef(archive.fileName, QStringLiteral("pw2"));
    EXPECT_FALSE(positions.Find(otherPassword, item));
    EXPECT_NE(positions.FileOf(otherPassword), positions.FileOf(archive));

    // Played to its end, it starts from the beginning again.
    positions.Remember(archive, item, 10 * Minute);
    // Stopping at the full duration falls within the end margin, so Remember has to drop the
    // 3-minute entry stored earlier, not just ignore the call. It was the only entry, so the file
    // goes with it.
    EXPECT_FALSE(positions.Find(archive, item));
    EXPECT_FALSE(QFile::exists(positions.FileOf(archive))) << "no file for no positions";
}

TEST_F(ResumePositionsTest, TheFileTellsNothingOfTheArchiveOrItsItems)
{
    // Values whose bytes stand out, twelve hours into a day-long video.
    const TFileInfo item = Item(ItemKind::Video, 24 * 60 * Minute, 0x0102030405060708);
    const int64_t stoppedAt = 0x0000000a0b0c0d0e;
    positions.Remember(archive, item, stoppedAt);
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(folder.filePath(files.front()), positions.FileOf(archive));
    EXPECT_FALSE(files.front().contains(QStringLiteral("a.lkbx")));
    QFile file(positions.FileOf(archive));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions{});
    const QByteArray bytes = file.readAll();
    for (const int64_t value : {item.FilePostion, stoppedAt, item.FileSize}) {
        QByteArray plain(8, '\0');
        std::memcpy(plain.data(), &value, 8);
        // Six of the eight bytes are looked for, so a value stored in a shorter form would be
        // noticed too. On a little-endian machine stoppedAt gives 0e 0d 0c 0b 0a 00.
        EXPECT_FALSE(bytes.contains(plain.left(6))) << value;
    }
    // Damage loses the positions and nothing else.
    file.close();
    // ReadWrite does not truncate, so one byte is overwritten in place and the file keeps its
    // other content.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(20);
    file.write("x");
    file.close();
    EXPECT_FALSE(positions.Find(archive, item));
    // Remembering must work over a damaged file as well, and the position is found again
    // afterwards.
    positions.Remember(archive, item, stoppedAt);
    EXPECT_EQ(positions.Find(archive, item), stoppedAt);
}

TEST_F(ResumePositionsTest, TheItemsPlayedLongestAgoGoFirst)
{
    // The loop includes MaxItems itself, so it stores one item more than fits. Item 0, the oldest,
    // must go, and finding item 1 shows that no more than one was dropped. Item i stopped at
    // Minute + i, so a position found for the wrong item would show.
    for (int i = 0; i <= ResumePositions::MaxItems; ++i)
        positions.Remember(archive, Item(ItemKind::Video, 10 * Minute, i), Minute + i);
    EXPECT_FALSE(positions.Find(archive, Item(ItemKind::Video, 10 * Minute, 0)));
    EXPECT_EQ(positions.Find(archive, Item(ItemKind::Video, 10 * Minute, 1)), Minute + 1);
    EXPECT_EQ(positions.Find(archive, Item(ItemKind::Video, 10 * Minute, ResumePositions::MaxItems)),
              Minute + ResumePositions::MaxItems);
}

} // namespace
} // namespace arkelo
