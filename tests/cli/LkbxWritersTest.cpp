// lkbx against other writers and against being killed: an archive holds what every command
// that exited 0 put into it, and a kill at any moment leaves the old or the new archive.

#include "LkbxRunner.h"

#include "core/archive/ArchiveChange.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace arkelo::test {
namespace {

// A bare file name works for lkbx because options() makes the temporary directory its working
// directory. Code in the tests that touches the file itself has to go through path().
const QString Archive = QStringLiteral("a.lkbx");

// Every test starts from a new temporary directory holding one empty archive, so no test sees
// another's files. lkbx runs as a separate process, which is what makes locking it out and killing
// it possible here.
class LkbxWritersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without an
        // archive.
        const LkbxResult created = lkbx({QStringLiteral("create"), Archive});
        ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    LkbxOptions options() const
    {
        LkbxOptions options;
        options.workingDirectory = m_dir.path();
        options.environment.insert(QStringLiteral("LKBX_PASSWORD"), QStringLiteral("secret"));
        // The C locale keeps system error texts in English, which the search for "File too large"
        // relies on.
        options.environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        return options;
    }

    LkbxResult lkbx(const QStringList &arguments) const { return RunLkbx(arguments, options()); }

    // Returns void because the ASSERT macros need it. A failed assertion ends only this helper,
    // and the calling test carries on with the failure recorded.
    void writeFile(const QString &name, qint64 size, char fill) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(size, fill)), size);
    }

    QStringList listing() const
    {
        const LkbxResult ls = lkbx({QStringLiteral("ls"), Archive, QStringLiteral("--json")});
        // An ASSERT can't be used in a function that returns a value, so a failed ls is recorded
        // and whatever names could be parsed are still returned.
        EXPECT_EQ(ls.exitCode, 0) << ls.err.toStdString();
        QStringList names;
        for (const QJsonValue &entry : QJsonDocument::fromJson(ls.out).array())
            names << entry[QStringLiteral("name")].toString();
        return names;
    }

    QTemporaryDir m_dir;
};

// The second writer waits for the first and then loads the table with the first one's
// change in it, so both succeed and both changes stay.
TEST_F(LkbxWritersTest, RacingWritersBothKeepTheirChanges)
{
    constexpr int Rounds = 6;
    QStringList expected;
    for (int round = 0; round < Rounds; ++round) {
        const QString file = QStringLiteral("f%1.bin").arg(round);
        const QString folder = QStringLiteral("dir%1").arg(round);
        writeFile(file, 300000 + round, 'a');
        LkbxResult added;
        // The add runs on its own thread while mkdir runs on this one, so either may reach the
        // archive first. The thread writes its result into added, which must not be read before
        // join().
        std::thread racer([&] { added = lkbx({QStringLiteral("add"), Archive, file}); });
        const LkbxResult made = lkbx({QStringLiteral("mkdir"), Archive, folder});
        racer.join();
        EXPECT_EQ(added.exitCode, 0) << added.err.toStdString();
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        expected << file << folder;
    }
    QStringList listed = listing();
    // The order of entries may depend on which writer won each round, so both lists are sorted and
    // only the names are compared.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    const LkbxResult verified = lkbx({QStringLiteral("verify"), Archive});
    EXPECT_EQ(verified.exitCode, 0) << verified.err.toStdString();
}

TEST_F(LkbxWritersTest, AKilledAddLeavesTheOldOrTheNewArchive)
{
    writeFile(QStringLiteral("big.bin"), 6 << 20, 'k');
    // The fixed seed repeats the same series of delays in each run, though where a kill lands
    // still depends on the machine's speed.
    std::mt19937 random(20261215);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const qint64 before = QFileInfo(path(Archive)).size();
        const QStringList listedBefore = listing();
        LkbxOptions killed = options();
        const int delayMicroseconds = std::uniform_int_distribution<int>(0, 60000)(random);
        // The kill comes between 0 and 60 milliseconds after the hook starts. SIGKILL can't be
        // caught, so lkbx gets no chance to tidy up.
        killed.whileRunning = [&](qint64 pid) {
            QThread::usleep(static_cast<unsigned long>(delayMicroseconds));
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        };
        // The result is ignored on purpose: the add may die or may finish before the signal, and
        // both are allowed.
        RunLkbx({QStringLiteral("add"), Archive, QStringLiteral("big.bin")}, killed);

        // This has to be read before the next lkbx command, because ls is expected to deal with a
        // leftover journal and remove it, as the check after it demands.
        const bool crashed = QFile::exists(path(Archive + QStringLiteral("-journal")));
        const LkbxResult ls = lkbx({QStringLiteral("ls"), Archive});
        EXPECT_EQ(ls.exitCode, 0) << ls.err.toStdString();
        // A kill before the journal's header was whole leaves nothing to roll back.
        if (ls.err.contains("rolled back")) {
            // The check goes one way only: a reported rollback needs a journal, but a journal may
            // be there without a rollback being reported.
            EXPECT_TRUE(crashed);
        }
        EXPECT_FALSE(QFile::exists(path(Archive + QStringLiteral("-journal"))));
        const QStringList listedAfter = listing();
        const int added = static_cast<int>(listedAfter.size() - listedBefore.size());
        EXPECT_TRUE(added == 0 || added == 1);
        // The listing is unchanged exactly when the file size is unchanged. A longer file with the
        // same names would mean that data of the unfinished add stayed behind.
        EXPECT_EQ(added == 0, QFileInfo(path(Archive)).size() == before);
        const LkbxResult verified = lkbx({QStringLiteral("verify"), Archive});
        EXPECT_EQ(verified.exitCode, 0) << verified.err.toStdString();
    }
}

// A write past ulimit -f fails as a full disk would: a message, the change rolled back, exit
// 1, and nothing half-written left behind, rather than a signal that ends lkbx without a word.
TEST_F(LkbxWritersTest, AFileSizeLimitIsAnErrorThatChangesNothing)
{
    writeFile(QStringLiteral("kept.bin"), 3 << 20, 'a');
    writeFile(QStringLiteral("big.bin"), 3 << 20, 'b');
    // This entry gives extract something to write, and lets both cases show that earlier content
    // survives the failure.
    ASSERT_EQ(lkbx({QStringLiteral("add"), Archive, QStringLiteral("kept.bin")}).exitCode, 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("out")));
    // Measured after kept.bin is stored, since the limit for add is counted from here: 1 MiB of
    // growth is allowed for a 3 MiB file, so the add runs out part way.
    const qint64 before = QFileInfo(path(Archive)).size();
    const struct {
        const char *what;
        QStringList arguments;
        qint64 limit;
    } cases[] = {
        {"add", {QStringLiteral("add"), Archive, QStringLiteral("big.bin")}, before + (1 << 20)},
        {"extract", {QStringLiteral("extract"), Archive, QStringLiteral("kept.bin"), QStringLiteral("-C"), QStringLiteral("out")},
         1 << 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        LkbxOptions limited = options();
        limited.fileSizeLimit = c.limit;
        const LkbxResult result = RunLkbx(c.arguments, limited);
        EXPECT_EQ(result.exitCode, 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("File too large")) << result.err.toStdString();
        EXPECT_EQ(QFileInfo(path(Archive)).size(), before);
        EXPECT_FALSE(QFile::exists(path(Archive + QStringLiteral("-journal"))));
        EXPECT_EQ(listing(), QStringList{QStringLiteral("kept.bin")});
        // Hidden entries are included so that a leftover temporary file with a leading dot would
        // be noticed too.
        EXPECT_TRUE(QDir(path(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

TEST_F(LkbxWritersTest, ASecondWriterGivesUpWithAClearMessage)
{
    writeFile(QStringLiteral("f.bin"), 1000, 'f');
    ASSERT_EQ(lkbx({QStringLiteral("add"), Archive, QStringLiteral("f.bin")}).exitCode, 0);
    const QStringList writers[] = {
        {QStringLiteral("mkdir"), Archive, QStringLiteral("x")},
        {QStringLiteral("rm"), Archive, QStringLiteral("f.bin")},
    };
    for (const QStringList &writer : writers) {
        SCOPED_TRACE(writer.front().toStdString());
        // The test plays the other writer by holding the exclusive lock on WriterLockByte from its
        // own process while lkbx runs.
        FileStream otherWriter(QFile::encodeName(path(Archive)).toStdString(), FileStream::Mode::ReadWrite);
        ASSERT_TRUE(otherWriter.tryLock(WriterLockByte, FileStream::LockKind::Exclusive));
        const LkbxResult result = lkbx(writer);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.err.contains("is being changed by another program")) << result.err.toStdString();
        otherWriter.unlock(WriterLockByte);
        // The same command succeeds once the lock is gone, which shows that the lock alone caused
        // the failure. Running both for real also leaves x added and f.bin removed for the final
        // listing.
        EXPECT_EQ(lkbx(writer).exitCode, 0);
    }
    EXPECT_EQ(listing(), QStringList{QStringLiteral("x")});
}

TEST_F(LkbxWritersTest, CreateLeavesWhatIsNotARegularFileAlone)
{
    const QString fifo = path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_TRUE(QFile::link(path(Archive), path(QStringLiteral("link.lkbx"))));
    for (const QString &name : {QStringLiteral("pipe"), QStringLiteral("folder"), QStringLiteral("link.lkbx")}) {
        // With --force, an existing name is no longer reason enough to refuse, so the exit code 1
        // has to come from the kind of file.
        const LkbxResult result = lkbx({QStringLiteral("create"), name, QStringLiteral("--force")});
        EXPECT_EQ(result.exitCode, 1) << name.toStdString();
    }
    struct stat info {};
    // lstat looks at the path itself and doesn't follow links, so a replaced pipe would show up
    // here.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder"))).isDir());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.lkbx"))).isSymLink());
    // Looks for leftover temporary files, whose names start with a dot and so need the Hidden
    // filter.
    const QStringList hidden = QDir(m_dir.path()).entryList({QStringLiteral(".*.new-*")}, QDir::Hidden | QDir::Files);
    EXPECT_TRUE(hidden.isEmpty());
}

} // namespace
} // namespace arkelo::test
