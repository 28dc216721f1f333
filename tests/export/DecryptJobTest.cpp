#include "ArchiveFixtures.h"

#include "core/archive/ArchiveFile.h"
#include "core/import/ImportBatch.h"
#include "core/archive/ItemContent.h"
#include "core/archive/NodeName.h"
#include "core/file/FileCalls.h"
#include "core/export/DecryptJob.h"
#include "core/export/ItemToDisk.h"
#include "core/export/OutputBatch.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <atomic>
#include <climits>
#include <csignal>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace arkelo {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;
using Outcome = DecryptedFile::Outcome;

const QString Password = QString::fromUtf16(test::TestPassword);

std::vector<uint8_t> contentOf(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    std::vector<uint8_t> bytes;
    while (bytes.size() < 3000)
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
    return bytes;
}

// root: a.txt, sub/(b.txt, empty/, c.txt), d.txt
class DecryptJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateArchive(MakeArchiveRef(m_dir.path(QStringLiteral("j.lkbx")), Password), m_tree).ok());
        m_sub = m_tree.addNode(m_tree.root(), QStringLiteral("sub"), test::FolderAt(0, QStringLiteral("sub")));
        m_tree.addNode(m_sub, QStringLiteral("empty"), test::FolderAt(0, QStringLiteral("empty")));
        ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
        ASSERT_TRUE(batch.begin().ok());
        for (const auto &[parent, name] : {std::pair{m_tree.root(), "a.txt"}, {m_sub, "b.txt"}, {m_sub, "c.txt"}, {m_tree.root(), "d.txt"}}) {
            const QString source = m_dir.path(QStringLiteral("src/") + QString::fromLatin1(name));
            QDir().mkpath(m_dir.path(QStringLiteral("src")));
            WriteFileBytes(source, contentOf(QString::fromLatin1(name)));
            ASSERT_TRUE(batch.addFile(parent, source).ok());
        }
        ASSERT_TRUE(batch.commit().ok());
    }

    QString archive() const { return m_dir.path(QStringLiteral("j.lkbx")); }
    QString out(const QString &relative = {}) const { return m_dir.path(QStringLiteral("out/") + relative); }
    ArchiveNode *item(ArchiveNode *folder, const char *name) const
    {
        for (int i = 0; i < folder->childCount(); ++i)
            if (folder->child(i)->name() == QLatin1String(name))
                return folder->child(i);
        return nullptr;
    }

    DecryptJobResult run(std::vector<const ArchiveNode *> roots, const DecryptJobCallbacks &callbacks = {})
    {
        return RunDecryptJob(MakeArchiveRef(archive(), Password), roots, out(), callbacks);
    }

    // A folder "big" of three items of three chunks each: big.bin, big (1).bin, big (2).bin.
    ArchiveNode *addBigFolder()
    {
        const QString big = m_dir.path(QStringLiteral("big.bin"));
        WriteFileBytes(big, std::vector<uint8_t>(3 * 1048560, 7));
        ArchiveNode *folder = m_tree.addNode(m_tree.root(), QStringLiteral("big"), test::FolderAt(0, QStringLiteral("big")));
        ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
        EXPECT_TRUE(batch.begin().ok());
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(batch.addFile(folder, big).ok());
        EXPECT_TRUE(batch.commit().ok());
        return folder;
    }

    // A folder "many" of `count` one-byte items: small.txt, small (1).txt...
    ArchiveNode *addManySmallFiles(int count)
    {
        ArchiveNode *many = m_tree.addNode(m_tree.root(), QStringLiteral("many"), test::FolderAt(0, QStringLiteral("many")));
        const QString source = m_dir.path(QStringLiteral("small.txt"));
        WriteFileBytes(source, {'s'});
        ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
        EXPECT_TRUE(batch.begin().ok());
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(batch.addFile(many, source).ok());
        EXPECT_TRUE(batch.commit().ok());
        return many;
    }

    // Runs the job over addBigFolder's folder and cancels it in the middle of its second file.
    DecryptJobResult runCancellingInSecondFile(const ArchiveNode *folder, DecryptJobCallbacks callbacks, int &files)
    {
        std::atomic<bool> cancel = false;
        callbacks.cancel = &cancel;
        callbacks.onFile = [&](const QString &) { ++files; };
        callbacks.onProgress = [&](int64_t done, int64_t) {
            if (files == 2 && done > 3 * 1048560 + 1048560)
                cancel = true;
        };
        return run({folder}, callbacks);
    }

    // Every entry of the output directory, hidden ones (a temporary file) included.
    QStringList outEntries() const
    {
        QStringList entries = QDir(out()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        entries.sort();
        return entries;
    }

    test::TempDir m_dir;
    ArchiveTree m_tree;
    ArchiveNode *m_sub = nullptr;
};

TEST_F(DecryptJobTest, RootRecreatesTheFolderTree)
{
    std::vector<int64_t> progress;
    DecryptJobCallbacks callbacks;
    callbacks.onProgress = [&](int64_t done, int64_t) { progress.push_back(done); };
    const DecryptJobResult result = run({m_tree.root()}, callbacks);
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(result.count(Outcome::Written), 4);
    EXPECT_EQ(ReadFileBytes(out(QStringLiteral("a.txt"))), contentOf(QStringLiteral("a.txt")));
    EXPECT_EQ(ReadFileBytes(out(QStringLiteral("sub/c.txt"))), contentOf(QStringLiteral("c.txt")));
    EXPECT_TRUE(QFileInfo(out(QStringLiteral("sub/empty"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("j.lkbx"))));  // the root's own name is not used
    // Tree order: "sub" was made before the items were imported.
    EXPECT_EQ(result.files[0].path, out(QStringLiteral("sub/b.txt")));
    EXPECT_EQ(result.files[2].path, out(QStringLiteral("a.txt")));
    EXPECT_EQ(result.total, 4 * 3008);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), result.total);
    EXPECT_TRUE(result.renamed.empty());
}

TEST_F(DecryptJobTest, SelectionOfAFolderAndItemsShareTheDirectory)
{
    const DecryptJobResult result = run({m_sub, nullptr, item(m_tree.root(), "d.txt")});
    ASSERT_TRUE(result.ok());
    QStringList entries = QDir(out()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    entries.sort();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("d.txt"), QStringLiteral("empty")}));
}

TEST_F(DecryptJobTest, CrcMismatchIsReportedAndTheFileKept)
{
    item(m_sub, "b.txt")->info().FileCRC32 ^= 0x10;
    item(m_tree.root(), "d.txt")->info().FileSize = 5;  // FileEncryptSize no longer fits
    const DecryptJobResult result = run({m_tree.root()});
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.files.size(), 4u);  // sub/b.txt, sub/c.txt, a.txt, d.txt
    EXPECT_EQ(result.files[0].outcome, Outcome::CrcMismatch);
    EXPECT_EQ(ReadFileBytes(out(QStringLiteral("sub/b.txt"))), contentOf(QStringLiteral("b.txt")));
    EXPECT_EQ(result.files[1].outcome, Outcome::Written);  // the job went on
    EXPECT_EQ(result.files[3].outcome, Outcome::Damaged);
    EXPECT_EQ(result.files[3].error.message, QStringLiteral("FileEncryptSize 3008 is not 16 for FileSize 5"));
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("d.txt"))));
}

TEST_F(DecryptJobTest, EachOutcomeIsToldBeforeTheNextItemStarts)
{
    item(m_sub, "b.txt")->info().FileCRC32 ^= 0x10;
    QStringList events;
    DecryptJobCallbacks callbacks;
    callbacks.onFile = [&](const QString &path) { events << QStringLiteral("start ") + QFileInfo(path).fileName(); };
    callbacks.onFileDone = [&](const DecryptedFile &file) {
        // A file warned about is in place when it is told; the others follow with their batch.
        if (file.outcome == Outcome::CrcMismatch) {
            EXPECT_EQ(ReadFileBytes(file.path), contentOf(file.node->name()));
        }
        events << QStringLiteral("%1 %2").arg(file.outcome == Outcome::CrcMismatch ? u"bad" : u"done", QFileInfo(file.path).fileName());
    };
    const DecryptJobResult result = run({m_tree.root()}, callbacks);
    ASSERT_TRUE(result.ok());
    for (const DecryptedFile &file : result.files)
        EXPECT_EQ(ReadFileBytes(file.path), contentOf(file.node->name()));
    EXPECT_EQ(events, QStringList({QStringLiteral("start b.txt"), QStringLiteral("bad b.txt"), QStringLiteral("start c.txt"),
                                   QStringLiteral("done c.txt"), QStringLiteral("start a.txt"), QStringLiteral("done a.txt"),
                                   QStringLiteral("start d.txt"), QStringLiteral("done d.txt")}));
}

// Finished files wait under temporary names and are put in place a batch at a time; a
// failure while a batch is put in place ends the job without leaving a temporary file.
TEST_F(DecryptJobTest, ManySmallFilesArePutInPlaceInBatches)
{
    const int count = static_cast<int>(OutputBatch::MaxFiles) + 3;
    ArchiveNode *many = addManySmallFiles(count);
    const DecryptJobResult result = run({many});
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(result.count(Outcome::Written), count);
    EXPECT_EQ(outEntries().size(), size_t(count));  // every file in place, no temporary one
    EXPECT_EQ(ReadFileBytes(out(QStringLiteral("small (%1).txt").arg(count - 1))), std::vector<uint8_t>{'s'});

    // Fails the first call of one kind: the batch's sync of the file system, or its first rename.
    struct FailFirst final : FileCallHook {
        explicit FailFirst(FileCall failing) : kind(failing) { SetFileCallHook(this); }
        ~FailFirst() override { SetFileCallHook(nullptr); }
        int before(const FileCallInfo &call) override { return call.call == kind && !failed++ ? EIO : 0; }
        FileCall kind;
        int failed = 0;
    };
    for (const FileCall failing : {FileCall::SyncFileSystem, FileCall::Rename}) {
        SCOPED_TRACE(int(failing));
        QDir(out()).removeRecursively();
        const FailFirst disk(failing);
        const DecryptJobResult failed = run({many});
        EXPECT_EQ(failed.error.code, ArchiveErrorCode::FileSystem);
        const QStringList hidden = QDir(out()).entryList({QStringLiteral(".*")}, QDir::Hidden | QDir::Files);
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join(u' ').toStdString();
        // The batch after the failed one was decrypted meanwhile; it is not put in place.
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("small (%1).txt").arg(count - 1))));
    }
}

// A full batch goes into place while the job goes on; an item whose disk name is that of a
// file in it still finds that file and goes beside it.
TEST_F(DecryptJobTest, AFileOfABatchPutInPlaceMeanwhileIsNeverReplaced)
{
    const int count = static_cast<int>(OutputBatch::MaxFiles) + 2;
    ArchiveNode *many = addManySmallFiles(count);
    many->child(0)->setName(QStringLiteral("x\\y"));
    many->child(count - 1)->setName(QStringLiteral("x_y"));
    const DecryptJobResult result = run({many});
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(result.count(Outcome::Written), count);
    EXPECT_EQ(outEntries().size(), size_t(count));
    ASSERT_EQ(result.diverted.size(), 1u);
    EXPECT_EQ(result.diverted[0].node, many->child(count - 1));
    EXPECT_EQ(result.diverted[0].path, out(QStringLiteral("x_y (1)")));
    EXPECT_EQ(result.diverted[0].reason, DivertedFile::Reason::EarlierOutput);
}

TEST_F(DecryptJobTest, CancelDeletesTheFileInProgressOnly)
{
    int files = 0;
    const DecryptJobResult result = runCancellingInSecondFile(addBigFolder(), {}, files);
    EXPECT_EQ(result.error.code, ArchiveErrorCode::Cancelled);
    EXPECT_EQ(result.count(Outcome::Written), 1);
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("big.bin"))));
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("big (1).bin"))));
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("big (2).bin"))));
    EXPECT_EQ(files, 2);
    EXPECT_EQ(outEntries(), QStringList{QStringLiteral("big.bin")});  // no temporary file either
}

TEST_F(DecryptJobTest, CancelWhileOverwritingLeavesTheOldFileWhole)
{
    const ArchiveNode *folder = addBigFolder();
    QDir().mkpath(out());
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteFileBytes(out(QStringLiteral("big (1).bin")), old);
    DecryptJobCallbacks callbacks;
    callbacks.askOverwrite = [](const QString &) { return TOverwriteChoice::ocOverwriteAll; };
    int files = 0;
    const DecryptJobResult result = runCancellingInSecondFile(folder, callbacks, files);
    EXPECT_EQ(result.error.code, ArchiveErrorCode::Cancelled);
    EXPECT_EQ(ReadFileBytes(out(QStringLiteral("big (1).bin"))), old);
    EXPECT_EQ(outEntries(), (QStringList{QStringLiteral("big (1).bin"), QStringLiteral("big.bin")}));
}

TEST_F(DecryptJobTest, OverwriteChoicesFollowTheRule)
{
    QDir().mkpath(out());
    const std::vector<uint8_t> old = {'o', 'l', 'd'};

    struct Case {
        std::vector<std::optional<TOverwriteChoice>> answers;
        int asked;
        bool bWritten, cWritten;
        bool cancelled;
    };
    const Case cases[] = {
        {{TOverwriteChoice::ocOverwrite, TOverwriteChoice::ocOverwrite}, 2, true, true, false},
        {{TOverwriteChoice::ocOverwriteAll}, 1, true, true, false},
        {{TOverwriteChoice::ocSkip, TOverwriteChoice::ocOverwriteAll}, 2, false, true, false},
        {{TOverwriteChoice::ocSkipAll}, 1, false, false, false},
        {{std::nullopt}, 1, false, false, true},
    };
    for (const Case &c : cases) {
        for (const char *name : {"b.txt", "c.txt"})
            WriteFileBytes(out(QLatin1String(name)), old);
        int asked = 0;
        DecryptJobCallbacks callbacks;
        callbacks.askOverwrite = [&](const QString &) { return c.answers.at(static_cast<size_t>(asked++)); };
        const DecryptJobResult result = run({m_sub}, callbacks);
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(result.error.code == ArchiveErrorCode::Cancelled, c.cancelled);
        EXPECT_EQ(ReadFileBytes(out(QStringLiteral("b.txt"))) != old, c.bWritten);
        EXPECT_EQ(ReadFileBytes(out(QStringLiteral("c.txt"))) != old, c.cWritten);
        EXPECT_EQ(result.count(Outcome::Skipped), int(!c.bWritten && !c.cancelled) + int(!c.cWritten && !c.cancelled));
    }
}

TEST_F(DecryptJobTest, UnsafeNamesStayInsideTheDirectoryAndAreReported)
{
    m_sub->setName(QStringLiteral(".."));
    item(m_sub, "b.txt")->setName(QStringLiteral("../../escape.txt"));
    item(m_tree.root(), "a.txt")->setName(QStringLiteral("/etc/x"));
    const DecryptJobResult result = run({m_tree.root()});
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("_etc_x"))));
    EXPECT_TRUE(QFileInfo::exists(out(QStringLiteral("_../.._.._escape.txt"))));
    EXPECT_FALSE(QFileInfo::exists(m_dir.path(QStringLiteral("escape.txt"))));
    ASSERT_EQ(result.renamed.size(), 3u);
    QStringList changed;
    for (const RenamedOnDisk &r : result.renamed)
        changed << r.archiveName + QStringLiteral(" -> ") + r.diskName;
    changed.sort();
    EXPECT_EQ(changed, (QStringList{QStringLiteral(".. -> _.."), QStringLiteral("../../escape.txt -> .._.._escape.txt"),
                                    QStringLiteral("/etc/x -> _etc_x")}));
}

TEST_F(DecryptJobTest, DirectoryThatCannotBeMadeEndsTheJob)
{
    QDir().mkpath(out());
    WriteFileBytes(out(QStringLiteral("sub")), {1});  // a file where the folder should go
    const DecryptJobResult result = run({m_tree.root()});
    EXPECT_EQ(result.error.code, ArchiveErrorCode::FileSystem);
    EXPECT_EQ(result.error.message, QStringLiteral("cannot create the directory \"%1\"").arg(QDir::cleanPath(out(QStringLiteral("sub")))));
    EXPECT_EQ(result.failedDirectory, QDir::cleanPath(out(QStringLiteral("sub"))));
    EXPECT_TRUE(result.files.empty());
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("a.txt"))));  // nothing after it
}

// Below the chosen directory, a link (to a directory or dangling) or a file where a folder
// goes ends the job as a directory that cannot be made; nothing is written through it.
TEST_F(DecryptJobTest, NothingInAFoldersWayIsGoneThrough)
{
    // After the fixture's entries: late/inner/x.txt.
    ArchiveNode *late = m_tree.addNode(m_tree.root(), QStringLiteral("late"), test::FolderAt(0, QStringLiteral("late")));
    ArchiveNode *inner = m_tree.addNode(late, QStringLiteral("inner"), test::FolderAt(0, QStringLiteral("inner")));
    WriteFileBytes(m_dir.path(QStringLiteral("src/x.txt")), contentOf(QStringLiteral("x.txt")));
    {
        ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
        ASSERT_TRUE(batch.begin().ok());
        ASSERT_TRUE(batch.addFile(inner, m_dir.path(QStringLiteral("src/x.txt"))).ok());
        ASSERT_TRUE(batch.commit().ok());
    }
    const auto file = [](const QString &name, const std::vector<uint8_t> &bytes) -> QString {
        const QByteArray data(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
        return name + QStringLiteral(": ") + QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    };
    // Every entry below `directory` but those below `skipped`, links not followed.
    const auto entriesBelow = [&](const QString &directory, const QString &skipped) {
        QStringList entries;
        QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo entry(path);
            const QString name = QDir(directory).relativeFilePath(path);
            if (!skipped.isEmpty() && path.startsWith(skipped))
                continue;
            if (entry.isSymLink())
                entries << name + QStringLiteral(" -> ") + entry.symLinkTarget();
            else if (entry.isDir())
                entries << name + u'/';
            else
                entries << file(name, ReadFileBytes(path));
        }
        entries.sort();
        return entries;
    };
    const QString outside = m_dir.path(QStringLiteral("outside"));
    const std::vector<uint8_t> victim = {'v', 'i', 'c', 't', 'i', 'm'};

    enum class Obstacle { LinkOutside, DanglingLink, File };
    struct Case {
        const char *what;
        const char *path;  // below out/
        Obstacle obstacle;
    };
    const Case cases[] = {
        {"link at the first level", "late", Obstacle::LinkOutside},
        {"link at the second level", "late/inner", Obstacle::LinkOutside},
        {"dangling link", "late/inner", Obstacle::DanglingLink},
        {"file in the way", "late", Obstacle::File},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(out()).removeRecursively();
        QDir(outside).removeRecursively();
        // What a link followed would overwrite, at either level.
        QDir().mkpath(outside + QStringLiteral("/inner"));
        WriteFileBytes(outside + QStringLiteral("/x.txt"), victim);
        WriteFileBytes(outside + QStringLiteral("/inner/x.txt"), victim);
        const QString obstacle = out(QLatin1String(c.path));
        QDir().mkpath(QFileInfo(obstacle).path());
        if (c.obstacle == Obstacle::File)
            WriteFileBytes(obstacle, victim);
        else
            ASSERT_TRUE(QFile::link(c.obstacle == Obstacle::LinkOutside ? outside : m_dir.path(QStringLiteral("nowhere")), obstacle));
        const QStringList outsideBefore = entriesBelow(m_dir.path({}), out());
        const QStringList insideBefore = entriesBelow(out(), {});

        DecryptJobCallbacks callbacks;
        callbacks.askOverwrite = [](const QString &) { return TOverwriteChoice::ocOverwriteAll; };
        const DecryptJobResult result = run({m_tree.root()}, callbacks);
        const QString failed = QDir::cleanPath(obstacle);
        EXPECT_EQ(result.error.code, ArchiveErrorCode::FileSystem);
        EXPECT_EQ(result.error.message, c.obstacle == Obstacle::File
                                            ? QStringLiteral("cannot create the directory \"%1\"").arg(failed)
                                            : QStringLiteral("cannot create the directory \"%1\": a symbolic link is in the way").arg(failed));
        EXPECT_EQ(result.failedDirectory, failed);
        EXPECT_EQ(entriesBelow(m_dir.path({}), out()), outsideBefore);
        // The files before the folder stay, and so does what was in its way.
        EXPECT_EQ(result.count(Outcome::Written), 4);
        QStringList inside = insideBefore;
        for (const char *name : {"a.txt", "d.txt", "sub/b.txt", "sub/c.txt"})
            inside << file(QLatin1String(name), contentOf(QFileInfo(QLatin1String(name)).fileName()));
        inside << QStringLiteral("sub/") << QStringLiteral("sub/empty/");
        inside.sort();
        EXPECT_EQ(entriesBelow(out(), {}), inside);
    }
}

// Swaps the folder `from` for a link to `to` (the folder itself moves to `movedTo`) as the
// job creates its first file in `trigger`: a local user racing the job.
class FolderSwap final : public FileCallHook {
public:
    FolderSwap(const QString &trigger, const QString &from, const QString &movedTo, const QString &to)
        : m_trigger(trigger + u'/'), m_from(from), m_movedTo(movedTo), m_to(to)
    {
        SetFileCallHook(this);
    }
    ~FolderSwap() override { SetFileCallHook(nullptr); }
    int before(const FileCallInfo &call) override
    {
        if (call.call == FileCall::Create && !m_done && QFile::decodeName(call.path.c_str()).startsWith(m_trigger)) {
            m_done = true;
            EXPECT_TRUE(QFile::rename(m_from, m_movedTo));
            if (!m_to.isEmpty()) {
                EXPECT_TRUE(QFile::link(m_to, m_from));
            }
        }
        return 0;
    }
    bool done() const { return m_done; }

private:
    QString m_trigger, m_from, m_movedTo, m_to;
    bool m_done = false;
};

QStringList EntriesBelow(const QString &directory)
{
    QStringList entries;
    QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(directory).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// The job works in each folder through the folder itself: swapped for a link while the job
// is in it, it still gets its files, and nothing goes through the link.
TEST_F(DecryptJobTest, AFolderSwappedForALinkMeanwhileIsNotGoneThrough)
{
    const QString outside = m_dir.path(QStringLiteral("outside"));
    QDir().mkpath(outside);
    const QString sub = QDir::cleanPath(out(QStringLiteral("sub")));
    const FolderSwap swap(sub, sub, out(QStringLiteral("moved")), outside);
    const DecryptJobResult result = run({m_tree.root()});
    ASSERT_TRUE(swap.done());
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(EntriesBelow(outside), QStringList{});
    for (const char *name : {"b.txt", "c.txt"})
        EXPECT_EQ(ReadFileBytes(out(QStringLiteral("moved/") + QLatin1String(name))), contentOf(QLatin1String(name)));
    EXPECT_TRUE(QFileInfo(out(QStringLiteral("moved/empty"))).isDir());
    EXPECT_EQ(ReadFileBytes(out(QStringLiteral("d.txt"))), contentOf(QStringLiteral("d.txt")));
}

// A deep tree keeps only its nearest folders open and goes back up through "..": it comes
// out whole, and a folder moved out of it meanwhile ends the job rather than lead it into
// the folder's new parent.
TEST_F(DecryptJobTest, DeepTreesGoBackUpOnlyToTheFoldersTheyLeft)
{
    // deep/d1/.../d40/bottom.txt, then deep/after.txt; the job goes from deep's contents.
    constexpr int Depth = 40;
    ArchiveNode *deep = m_tree.addNode(m_tree.root(), QStringLiteral("deep"), test::FolderAt(0, QStringLiteral("deep")));
    ArchiveNode *folder = deep;
    QStringList bottom;
    for (int level = 1; level <= Depth; ++level) {
        bottom << QStringLiteral("d%1").arg(level);
        folder = m_tree.addNode(folder, bottom.back(), test::FolderAt(0, bottom.back()));
    }
    {
        ImportBatch batch(m_tree, MakeArchiveRef(archive(), Password));
        ASSERT_TRUE(batch.begin().ok());
        for (const auto &[parent, name] : {std::pair{folder, "bottom.txt"}, {deep, "after.txt"}}) {
            const QString source = m_dir.path(QStringLiteral("src/") + QLatin1String(name));
            WriteFileBytes(source, contentOf(QLatin1String(name)));
            ASSERT_TRUE(batch.addFile(parent, source).ok());
        }
        ASSERT_TRUE(batch.commit().ok());
    }
    const QString outside = m_dir.path(QStringLiteral("outside"));
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "a folder moved out meanwhile" : "left alone");
        QDir(out()).removeRecursively();
        QDir(outside).removeRecursively();
        QDir().mkpath(outside);
        std::optional<FolderSwap> move;
        if (moved)
            move.emplace(QDir::cleanPath(out(bottom.join(u'/'))), QDir::cleanPath(out(QStringLiteral("d1/d2"))),
                         outside + QStringLiteral("/d2"), QString());
        const DecryptJobResult result = run({deep});
        if (!moved) {
            ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
            EXPECT_EQ(ReadFileBytes(out(bottom.join(u'/') + QStringLiteral("/bottom.txt"))), contentOf(QStringLiteral("bottom.txt")));
            EXPECT_EQ(ReadFileBytes(out(QStringLiteral("after.txt"))), contentOf(QStringLiteral("after.txt")));
            continue;
        }
        ASSERT_TRUE(move->done());
        EXPECT_EQ(result.error.message,
                  QStringLiteral("cannot go back to the directory \"%1\": a folder below it was moved away while the job ran")
                      .arg(QDir::cleanPath(out(QStringLiteral("d1")))));
        EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("after.txt"))));
        EXPECT_FALSE(EntriesBelow(outside).contains(QStringLiteral("after.txt")));
    }

    // Held open, folders could nest past the system's limit on a path, which no other
    // program could then reach: the job refuses it there, as the system would have.
    QDir(out()).removeRecursively();
    const QString longName(250, u'x');
    for (ArchiveNode *level = item(deep, "d1"); level && !level->isItem(); level = level->child(0))
        level->setName(longName);
    const DecryptJobResult result = run({deep});
    EXPECT_EQ(result.error.code, ArchiveErrorCode::FileSystem);
    EXPECT_TRUE(result.error.message.endsWith(QStringLiteral("\": its path is too long"))) << result.error.message.toStdString();
    EXPECT_GE(QFile::encodeName(result.failedDirectory).size(), PATH_MAX);
    EXPECT_LT(QFile::encodeName(result.failedDirectory).size(), PATH_MAX + 251);
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("after.txt"))));
}

TEST_F(DecryptJobTest, AFullDiskLeavesNothingUnderTheName)
{
    // The disk fills up in a child whose file size limit is below the item's size; a write
    // past the limit then fails with EFBIG, as on a full disk.
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "over an existing file" : "new file");
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        if (existing)
            WriteFileBytes(out(QStringLiteral("b.txt")), old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1000, 1000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            DecryptJobCallbacks callbacks;
            callbacks.askOverwrite = [](const QString &) { return TOverwriteChoice::ocOverwriteAll; };
            const DecryptJobResult result = run({m_sub}, callbacks);
            ::_exit(result.error.code == ArchiveErrorCode::FileSystem && result.error.message.contains(QLatin1String("File too large")) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the job did not fail with EFBIG";
        // "empty" comes first in the folder; b.txt is the first file.
        if (existing) {
            EXPECT_EQ(outEntries(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("empty")}));
            EXPECT_EQ(ReadFileBytes(out(QStringLiteral("b.txt"))), old);
        } else {
            EXPECT_EQ(outEntries(), QStringList{QStringLiteral("empty")});
        }
    }
}

TEST_F(DecryptJobTest, OverwriteReplacesTheFileInsteadOfWritingIntoIt)
{
    // A second link to the old file shows whether its bytes were rewritten in place.
    QDir().mkpath(out());
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    WriteFileBytes(out(QStringLiteral("b.txt")), old);
    ASSERT_EQ(::link(QFile::encodeName(out(QStringLiteral("b.txt"))).constData(),
                     QFile::encodeName(m_dir.path(QStringLiteral("second-link.txt"))).constData()),
              0);
    DecryptJobCallbacks callbacks;
    callbacks.askOverwrite = [](const QString &) { return TOverwriteChoice::ocOverwriteAll; };
    const DecryptJobResult result = run({m_sub}, callbacks);
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(ReadFileBytes(out(QStringLiteral("b.txt"))), contentOf(QStringLiteral("b.txt")));
    EXPECT_EQ(ReadFileBytes(m_dir.path(QStringLiteral("second-link.txt"))), old);
    EXPECT_EQ(outEntries(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("empty")}));
}

TEST_F(DecryptJobTest, ALinkInTheWayIsReplacedNotFollowed)
{
    const QString outside = m_dir.path(QStringLiteral("outside.txt"));
    const std::vector<uint8_t> kept = {'k', 'e', 'p', 't'};
    for (const bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "dangling link" : "link to a file");
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        QFile::remove(outside);
        if (!dangling)
            WriteFileBytes(outside, kept);
        ASSERT_TRUE(QFile::link(outside, out(QStringLiteral("b.txt"))));
        int asked = 0;
        DecryptJobCallbacks callbacks;
        callbacks.askOverwrite = [&](const QString &) {
            ++asked;
            return TOverwriteChoice::ocOverwrite;
        };
        const DecryptJobResult result = run({m_sub}, callbacks);
        ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
        EXPECT_EQ(asked, 1);  // a dangling link exists too
        EXPECT_FALSE(QFileInfo(out(QStringLiteral("b.txt"))).isSymLink());
        EXPECT_EQ(ReadFileBytes(out(QStringLiteral("b.txt"))), contentOf(QStringLiteral("b.txt")));
        if (dangling) {
            EXPECT_FALSE(QFileInfo::exists(outside));
        } else {
            EXPECT_EQ(ReadFileBytes(outside), kept);
        }
    }
}

TEST_F(DecryptJobTest, ADirectoryInTheWayFailsThatItemOnly)
{
    QDir().mkpath(out(QStringLiteral("b.txt")));
    WriteFileBytes(out(QStringLiteral("b.txt/inside")), {1});
    int asked = 0;
    DecryptJobCallbacks callbacks;
    callbacks.askOverwrite = [&](const QString &) {
        ++asked;
        return TOverwriteChoice::ocOverwriteAll;
    };
    const DecryptJobResult result = run({m_sub}, callbacks);
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(asked, 0);
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[0].outcome, Outcome::Blocked);
    EXPECT_EQ(result.files[0].error.message, QStringLiteral("\"%1\" is a directory; the item is not decrypted").arg(out(QStringLiteral("b.txt"))));
    EXPECT_EQ(ReadFileBytes(out(QStringLiteral("b.txt/inside"))), std::vector<uint8_t>{1});
    EXPECT_EQ(result.files[1].outcome, Outcome::Written);
    EXPECT_EQ(ReadFileBytes(out(QStringLiteral("c.txt"))), contentOf(QStringLiteral("c.txt")));
}

TEST_F(DecryptJobTest, AnItemNamedLikeTheArchiveNeverReplacesIt)
{
    // The job reaches the archive's directory through a link, so only identity can tell.
    const QString alias = m_dir.path(QStringLiteral("alias"));
    ASSERT_TRUE(QFile::link(m_dir.path({}), alias));
    ArchiveNode *named = item(m_tree.root(), "a.txt");
    named->setName(QStringLiteral("j.lkbx"));
    const std::vector<uint8_t> before = ReadFileBytes(archive());
    DecryptJobCallbacks callbacks;
    callbacks.askOverwrite = [](const QString &) -> std::optional<TOverwriteChoice> {
        ADD_FAILURE() << "the archive is no file to ask about";
        return std::nullopt;
    };
    const DecryptJobResult result = RunDecryptJob(MakeArchiveRef(archive(), Password), {named}, alias, callbacks);
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(ReadFileBytes(archive()), before);
    EXPECT_EQ(ReadFileBytes(m_dir.path(QStringLiteral("j (1).lkbx"))), contentOf(QStringLiteral("a.txt")));
    ASSERT_EQ(result.diverted.size(), 1u);
    EXPECT_EQ(result.diverted[0].node, named);
    EXPECT_EQ(result.diverted[0].intendedPath, alias + QStringLiteral("/j.lkbx"));
    EXPECT_EQ(result.diverted[0].path, alias + QStringLiteral("/j (1).lkbx"));
    EXPECT_EQ(result.diverted[0].reason, DivertedFile::Reason::Archive);

    // A caller that names the archive as the output itself is refused.
    const ContentDecryption direct = DecryptItemToFile(MakeArchiveRef(archive(), Password), alias + QStringLiteral("/j.lkbx"), named->info());
    EXPECT_EQ(direct.error.code, ArchiveErrorCode::FileSystem);
    EXPECT_EQ(ReadFileBytes(archive()), before);
}

TEST_F(DecryptJobTest, TwoItemsWithOneDiskNameBothSurvive)
{
    // "a\b" becomes "a_b" on disk, the name of the item after it.
    item(m_tree.root(), "a.txt")->setName(QStringLiteral("a\\b"));
    item(m_tree.root(), "d.txt")->setName(QStringLiteral("a_b"));
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "a_b on disk before" : "empty directory");
        QDir(out()).removeRecursively();
        QDir().mkpath(out());
        if (existing)
            WriteFileBytes(out(QStringLiteral("a_b")), old);
        int asked = 0;
        DecryptJobCallbacks callbacks;
        callbacks.askOverwrite = [&](const QString &) {
            ++asked;
            return TOverwriteChoice::ocOverwriteAll;
        };
        const DecryptJobResult result = run({m_tree.root()}, callbacks);
        ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
        EXPECT_EQ(asked, existing ? 1 : 0);  // only about the file that was there before
        EXPECT_EQ(ReadFileBytes(out(QStringLiteral("a_b"))), contentOf(QStringLiteral("a.txt")));
        EXPECT_EQ(ReadFileBytes(out(QStringLiteral("a_b (1)"))), contentOf(QStringLiteral("d.txt")));
        ASSERT_EQ(result.diverted.size(), 1u);
        EXPECT_EQ(result.diverted[0].node, item(m_tree.root(), "a_b"));
        EXPECT_EQ(result.diverted[0].path, out(QStringLiteral("a_b (1)")));
        EXPECT_EQ(result.diverted[0].reason, DivertedFile::Reason::EarlierOutput);
        EXPECT_EQ(result.count(Outcome::Written), 4);
    }
}

// Refuses unnamed files as a file system without them does, so output takes the pending
// names; with `killAtWrite`, the process dies at that write as a SIGKILL would end it.
class OutputDisk final : public FileCallHook {
public:
    OutputDisk(bool unnamedFiles, int killAtWrite) : m_unnamedFiles(unnamedFiles), m_killAtWrite(killAtWrite) { SetFileCallHook(this); }
    ~OutputDisk() override { SetFileCallHook(nullptr); }
    int before(const FileCallInfo &call) override
    {
        if (call.call == FileCall::Create && call.unnamed && !m_unnamedFiles)
            return EOPNOTSUPP;
        if (call.call == FileCall::Write && ++m_writes == m_killAtWrite)
            ::raise(SIGKILL);
        return 0;
    }

private:
    bool m_unnamedFiles;
    int m_killAtWrite;
    std::atomic<int> m_writes = 0;
};

QStringList HiddenEntriesBelow(const QString &directory)
{
    return EntriesBelow(directory).filter(QRegularExpression(QStringLiteral("(^|/)\\.[^/]*$")));
}

mode_t CurrentUmask()
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// A kill while plaintext is being written leaves none of it under any name once the next job
// has been in the folder; unnamed files leave nothing at all, the pending files of a file
// system without them are private until then.
TEST_F(DecryptJobTest, AKillDuringExtractLeavesNoPlaintextAfterTheNextOne)
{
    const ArchiveNode *big = addBigFolder();
    const QStringList complete = {QStringLiteral("big (1).bin"), QStringLiteral("big (2).bin"), QStringLiteral("big.bin")};
    for (const bool unnamedFiles : {true, false}) {
        SCOPED_TRACE(unnamedFiles ? "unnamed files" : "pending names");
        QDir(out()).removeRecursively();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(60);
            const OutputDisk disk(unnamedFiles, 5);  // in the second of the three files
            (void)run({big});
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the job was not killed in the middle";
        const QStringList left = HiddenEntriesBelow(out());
        if (unnamedFiles) {
            EXPECT_EQ(left, QStringList{});
        } else {
            ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();  // the first file waits for its batch
            for (const QString &name : left) {
                EXPECT_EQ(QFileInfo(out(name)).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 0)
                    << name.toStdString();
            }
        }

        const OutputDisk disk(unnamedFiles, 0);
        const DecryptJobResult again = run({big});
        ASSERT_TRUE(again.ok()) << again.error.message.toStdString();
        EXPECT_EQ(outEntries(), complete);
        for (const QString &name : complete) {
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(out(name)).constData(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0666 & ~CurrentUmask()) << name.toStdString();
            EXPECT_EQ(QFileInfo(out(name)).size(), 3 * 1048560);
        }
    }
}

// What the next job in a folder removes: pending files nobody holds, in the folders it
// writes into. A pending file a live writer holds, and anything merely named alike, stays.
TEST_F(DecryptJobTest, PendingFilesLeftByAKillAreRemovedByTheNextJobInTheirFolder)
{
    QDir().mkpath(out(QStringLiteral("sub")));
    QDir().mkpath(out(QStringLiteral("elsewhere")));
    QDir().mkpath(out(QStringLiteral(".arkelo-0000000d.part")));
    const struct {
        const char *path;
        bool removed;
    } entries[] = {
        {".arkelo-0123abcd.part", true},
        {"sub/.arkelo-00000000.part", true},
        {".arkelo-89abcdef.part", false},  // held by a live writer below
        {".arkelo-notes.part", false},
        {".arkelo-0123ABCD.part", false},
        {"sub/arkelo-00000000.part", false},
        {"elsewhere/.arkelo-00000001.part", false},  // no output goes there
    };
    for (const auto &entry : entries)
        WriteFileBytes(out(QLatin1String(entry.path)), {'p'});
    const int held = ::open(QFile::encodeName(out(QStringLiteral(".arkelo-89abcdef.part"))).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    const DecryptJobResult result = run({m_tree.root()});
    ::close(held);
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    for (const auto &entry : entries)
        EXPECT_EQ(QFileInfo::exists(out(QLatin1String(entry.path))), !entry.removed) << entry.path;
    EXPECT_TRUE(QFileInfo(out(QStringLiteral(".arkelo-0000000d.part"))).isDir());
}

// Without unnamed files the job still replaces, keeps old files whole on failure and leaves
// no pending file when it ends.
TEST_F(DecryptJobTest, PendingNamesWhereUnnamedFilesAreMissingLeaveNothingBehind)
{
    const OutputDisk disk(false, 0);
    QDir().mkpath(out());
    WriteFileBytes(out(QStringLiteral("b.txt")), {'o', 'l', 'd'});
    DecryptJobCallbacks callbacks;
    callbacks.askOverwrite = [](const QString &) { return TOverwriteChoice::ocOverwriteAll; };
    const DecryptJobResult result = run({m_sub}, callbacks);
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(ReadFileBytes(out(QStringLiteral("b.txt"))), contentOf(QStringLiteral("b.txt")));
    EXPECT_EQ(outEntries(), (QStringList{QStringLiteral("b.txt"), QStringLiteral("c.txt"), QStringLiteral("empty")}));
}

} // namespace
} // namespace arkelo
