// Compaction and the password change: what a rewrite gives back, read independently, and
// what it refuses, cancels or stops on, each leaving the old archive as it was.

#include "RewriteFixture.h"

#include "core/archive/ArchiveChange.h"
#include "core/archive/ArchiveFile.h"
#include "core/archive/EngineErrors.h"
#include "core/archive/RewriteArchive.h"
#include "core/archive/VerifyArchive.h"

#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>

namespace arkelo {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// Runs RewriteArchive on a small real archive and compares the file before and after, either byte
// for byte or through the fixture's own reader. The fixture class gives its tests a fresh
// directory and archive, and loops whose cases change the file write saved bytes back first, since
// a rewrite that succeeds leaves a different file behind. Stopped and refused runs are judged by
// error code, unchanged bytes and the absence of leftover files. The free-space test needs no
// archive and passes plain numbers.
const QString Password = QString::fromUtf16(test::TestPassword);
// Mixes ASCII with two Chinese characters, so the new keys must come from UTF-16 text that no
// single-byte encoding holds.
const QString NewPassword = QStringLiteral("n3w-密码");

class RewriteArchiveTest : public ::testing::Test {
protected:
    QString archive() const { return m_dir.path(QStringLiteral("r.lkbx")); }
    // Opens with the old password, so after a password change a test has to build its own ref.
    ArchiveRef ref() const { return MakeArchiveRef(archive(), Password); }

    // Must stay declared before m_fixture, whose initializer calls archive() and so needs the
    // directory to exist. Destruction runs the other way round, so the directory outlives the
    // fixture.
    test::TempDir m_dir;
    test::RewriteFixture m_fixture{archive()};
};

// Crosses both kinds of rewrite with the CRC check on and off; all four must give the same
// contents and the same size, because neither the keys nor the check changes how much is stored.
TEST_F(RewriteArchiveTest, EveryItemReadsBackAndNoUnusedSpaceStays)
{
    struct Case {
        const char *name;
        bool newPassword;
        bool checkCrc;
    };
    const Case cases[] = {{"compact", false, true}, {"compact fast", false, false},
                          {"change password", true, true}, {"change password unchecked", true, false}};
    const std::vector<uint8_t> original = ReadFileBytes(archive());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(archive(), original);
        // Set anew for each case, because the mode is checked on the file the rewrite leaves; 0640
        // differs from the usual defaults, so a new file that merely took its mode from the umask
        // would show.
        ASSERT_EQ(::chmod(QFile::encodeName(archive()).constData(), 0640), 0);
        RewriteOptions options;
        options.checkCrc = c.checkCrc;
        if (c.newPassword)
            options.newKeys = KeysOfPassword(NewPassword);
        // The callback holds these by reference, so they have to outlive the RewriteArchive call.
        int64_t lastDone = 0, total = 0;
        options.progress.onChunk = [&](int64_t done, int64_t all) {
            EXPECT_GE(done, lastDone);
            lastDone = done;
            total = all;
        };
        const RewriteOutcome outcome = RewriteArchive(ref(), options);
        ASSERT_TRUE(outcome.ok()) << outcome.error.message.toStdString();

        const QString password = c.newPassword ? NewPassword : Password;
        EXPECT_EQ(test::ReadIndependently(archive(), password.toStdU16String()), m_fixture.expected);
        EXPECT_TRUE(VerifyArchive(MakeArchiveRef(archive(), password)).ok());
        // Asks with the old password on purpose: it must stop working after a change and keep
        // working after a compaction.
        EXPECT_EQ(CheckArchiveHeader(MakeArchiveRef(archive(), Password)).code,
                  c.newPassword ? ArchiveErrorCode::WrongPassword : ArchiveErrorCode::None);
        EXPECT_EQ(outcome.sizeBefore, static_cast<int64_t>(original.size()));
        EXPECT_EQ(outcome.sizeAfter, m_fixture.compactSize);
        EXPECT_EQ(QFileInfo(archive()).size(), m_fixture.compactSize);
        // Progress counts only what lies behind the header and node table, so the last call must
        // report the compact size less DataStartPosition, and equal its own total.
        EXPECT_EQ(lastDone, m_fixture.compactSize - DataStartPosition);
        EXPECT_EQ(total, lastDone);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(archive()).constData(), &info), 0);
        // The mask drops the file type bits from st_mode and keeps the permission, set-id and
        // sticky bits.
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        EXPECT_TRUE(test::RewriteLeftovers(archive()).isEmpty());
    }
}

// The archive has five records, so slots 0 to 4 are in use. Slot 9 is filled with junk that the
// record count does not cover, and after the rewrite everything from slot 5 to the start of the
// data must be zero.
TEST_F(RewriteArchiveTest, TableSlotsPastTheRecordsAreZero)
{
    std::vector<uint8_t> bytes = ReadFileBytes(archive());
    // A stale record past NodeCount, as a table that lost items keeps.
    std::fill_n(bytes.begin() + NodeTablePosition + 9 * FileInfoSize, FileInfoSize, uint8_t(0x5a));
    WriteFileBytes(archive(), bytes);
    ASSERT_TRUE(RewriteArchive(ref()).ok());
    bytes = ReadFileBytes(archive());
    // Taken only after the second read, since assigning to bytes invalidates earlier iterators.
    const auto tableEnd = bytes.begin() + DataStartPosition;
    EXPECT_TRUE(std::all_of(bytes.begin() + NodeTablePosition + 5 * FileInfoSize, tableEnd, [](uint8_t b) { return b == 0; }));
}

// Changing the password makes the result visible: reading the target with the new password works
// only if the target itself was rewritten, and the link must still be a link rather than a file
// put in its place.
TEST_F(RewriteArchiveTest, ALinkToTheArchiveRewritesTheFileItLeadsTo)
{
    const QString link = m_dir.path(QStringLiteral("link.lkbx"));
    ASSERT_TRUE(QFile::link(archive(), link));
    RewriteOptions options;
    options.newKeys = KeysOfPassword(NewPassword);
    ASSERT_TRUE(RewriteArchive(MakeArchiveRef(link, Password), options).ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(test::ReadIndependently(archive(), NewPassword.toStdU16String()), m_fixture.expected);
}

TEST_F(RewriteArchiveTest, ACrcMismatchStopsACheckedRewriteOnly)
{
    std::vector<uint8_t> bytes = ReadFileBytes(archive());
    // The first content after gone.bin's 5008 unused bytes: a.txt's.
    bytes[static_cast<size_t>(DataStartPosition) + 5008 + 20] ^= 0x01;
    WriteFileBytes(archive(), bytes);
    for (const bool newPassword : {false, true}) {
        SCOPED_TRACE(newPassword ? "change password" : "compact");
        // The unchecked rewrite at the end of the previous round succeeded, so the damaged bytes
        // have to be put back.
        WriteFileBytes(archive(), bytes);
        RewriteOptions options;
        if (newPassword)
            options.newKeys = KeysOfPassword(NewPassword);
        const RewriteOutcome checked = RewriteArchive(ref(), options);
        EXPECT_EQ(checked.error.code, ArchiveErrorCode::CrcMismatch);
        EXPECT_TRUE(checked.error.message.contains(QStringLiteral("a.txt"))) << checked.error.message.toStdString();
        EXPECT_EQ(ReadFileBytes(archive()), bytes);
        EXPECT_TRUE(test::RewriteLeftovers(archive()).isEmpty());

        // Same options and same damaged file, with only the check turned off: the rewrite now goes
        // through and carries the damage along, while big.bin stays intact.
        options.checkCrc = false;
        ASSERT_TRUE(RewriteArchive(ref(), options).ok());
        const std::map<QString, test::StoredItem> after =
            test::ReadIndependently(archive(), (newPassword ? NewPassword : Password).toStdU16String());
        EXPECT_NE(after.at(QStringLiteral("a.txt")).content, m_fixture.expected.at(QStringLiteral("a.txt")).content);
        EXPECT_EQ(after.at(QStringLiteral("big.bin")), m_fixture.expected.at(QStringLiteral("big.bin")));
    }
}

TEST_F(RewriteArchiveTest, ACancelLeavesTheArchiveAsItWas)
{
    const std::vector<uint8_t> before = ReadFileBytes(archive());
    for (const bool newPassword : {false, true}) {
        SCOPED_TRACE(newPassword ? "change password" : "compact");
        // Passed to the options by address, so it has to live until the rewrite returns.
        std::atomic<bool> cancel{false};
        RewriteOptions options;
        if (newPassword)
            options.newKeys = KeysOfPassword(NewPassword);
        options.progress.cancel = &cancel;
        int chunks = 0;
        options.progress.onChunk = [&](int64_t, int64_t) {
            ++chunks;
            cancel = true;
        };
        EXPECT_EQ(RewriteArchive(ref(), options).error.code, ArchiveErrorCode::Cancelled);
        // The flag is set inside the first callback, and big.bin alone spans more than two chunks,
        // so a count of one shows that the flag is noticed before another chunk is reported.
        EXPECT_EQ(chunks, 1);
        EXPECT_EQ(ReadFileBytes(archive()), before);
        EXPECT_TRUE(test::RewriteLeftovers(archive()).isEmpty());
    }
}

TEST_F(RewriteArchiveTest, RefusalsTouchNothing)
{
    const std::vector<uint8_t> sound = ReadFileBytes(archive());
    std::vector<uint8_t> badKind = sound;
    // Offset 4 of a record holds the item's kind, and slot 3 is big.bin; this overwrites the low
    // byte of that kind.
    badKind[static_cast<size_t>(NodeTablePosition + 3 * FileInfoSize + 4)] = 9;
    const QString otherName = m_dir.path(QStringLiteral("other.lkbx"));

    struct Case {
        const char *name;
        // Runs after the sound bytes are restored and before the comparison copy is taken. It
        // returns void because gtest's ASSERT macros need that, and a failing one leaves only the
        // lambda.
        std::function<void()> arrange;
        QString password;
        ArchiveErrorCode expected;
        std::function<void()> tidy;
    };
    // Lives outside the lambdas so that the lock taken in arrange is still held during the
    // rewrite, until tidy drops the stream.
    std::unique_ptr<FileStream> writer;
    // A hard link is refused because the rewrite puts a new file under the archive's name, and the
    // second name would go on leading to the old one.
    const Case cases[] = {
        {"wrong password", [] {}, QStringLiteral("nope"), ArchiveErrorCode::WrongPassword, [] {}},
        {"damaged record", [&] { WriteFileBytes(archive(), badKind); }, Password, ArchiveErrorCode::DamagedRecord, [] {}},
        {"hard link", [&] { ASSERT_TRUE(::link(QFile::encodeName(archive()).constData(), QFile::encodeName(otherName).constData()) == 0); },
         Password, ArchiveErrorCode::FileSystem, [&] { QFile::remove(otherName); }},
        {"another writer",
         [&] {
             writer = std::make_unique<FileStream>(LocalPath(archive()), FileStream::Mode::ReadWrite);
             ASSERT_TRUE(writer->tryLock(WriterLockByte, FileStream::LockKind::Exclusive));
         },
         Password, ArchiveErrorCode::Busy, [&] { writer.reset(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(archive(), sound);
        c.arrange();
        // Read after arrange, so the damaged-record case is compared with its damaged bytes and
        // not with the sound ones.
        const std::vector<uint8_t> before = ReadFileBytes(archive());
        RewriteOptions options;
        options.newKeys = KeysOfPassword(NewPassword);
        // Keeps the case with the held lock from waiting long before it reports Busy.
        options.wait.timeout = std::chrono::milliseconds(50);
        const RewriteOutcome outcome = RewriteArchive(MakeArchiveRef(archive(), c.password), options);
        EXPECT_EQ(outcome.error.code, c.expected) << outcome.error.message.toStdString();
        EXPECT_EQ(ReadFileBytes(archive()), before);
        EXPECT_TRUE(test::RewriteLeftovers(archive()).isEmpty());
        c.tidy();
    }
}

// An open stream stays with the file it opened, while the rewrite puts another file under the
// name. The check before the rewrite shows that the later false comes from the rewrite alone.
TEST_F(RewriteArchiveTest, AWriterThatOpenedTheOldFileTakesTheNewOne)
{
    const FileStream opened(LocalPath(archive()), FileStream::Mode::ReadOnly);
    EXPECT_TRUE(StillNamedBy(opened, LocalPath(archive())));
    ASSERT_TRUE(RewriteArchive(ref()).ok());
    EXPECT_FALSE(StillNamedBy(opened, LocalPath(archive())));
}

TEST(CheckFreeSpaceTest, SaysHowMuchIsNeeded)
{
    // An exact fit is enough, so 100 in 100 passes and 101 in 100 fails; needing nothing fits even
    // when nothing is free.
    const struct {
        int64_t needed, available;
        bool fits;
    } cases[] = {{100, 100, true}, {100, 1000, true}, {101, 100, false}, {0, 0, true}};
    for (const auto &c : cases) {
        const ArchiveError error = CheckFreeSpace(QStringLiteral("/d"), c.needed, c.available);
        EXPECT_EQ(error.ok(), c.fits) << c.needed << " in " << c.available;
        if (!c.fits) {
            EXPECT_EQ(error.code, ArchiveErrorCode::FileSystem);
            EXPECT_TRUE(error.message.contains(QString::number(c.needed)) && error.message.contains(QString::number(c.available)))
                << error.message.toStdString();
        }
    }
}

} // namespace
} // namespace arkelo
