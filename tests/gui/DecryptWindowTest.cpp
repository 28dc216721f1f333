// Decrypting to disk from the window: the commands, the progress dialog and the overwrite
// prompt, answered by scripts as a person would.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "JobDialogScripts.h"
#include "core/archive/ItemContent.h"
#include "core/file/FileCalls.h"
#include "gui/app/DecryptCommands.h"
#include "gui/browser/ItemListView.h"
#include "gui/export/DecryptTexts.h"
#include "gui/export/ItemSaveDialog.h"
#include "gui/export/UnitHintDlg.h"
#include "gui/export/UnitProgress.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/viewers/UnitImage.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::RunProgress;
using test::ScriptedDialogs;

// Archives are both built and opened with this one constant, so a change here reaches the builder
// and the login script together.
const QString Password = QStringLiteral("pw");

// Missing parent folders are made first, so a test can put a file below out() before any job has
// created that directory. An existing file is truncated. The function returns void because
// ASSERT_TRUE needs that, and a failed assertion leaves only this function, not the calling test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The summary box's text, line by line as the user reads it.
QString Summary(const char *heading, int written, int renamed, int skipped, int failed)
{
    // The wording is spelled out again instead of being taken from DecryptSummaryText, so a change
    // of the product's text shows up in the window tests. Chained arg() calls fill the lowest
    // marker left: Summary(Finished, 2, 0, 1, 0) gives 写入 2, 改名 0, 跳过 1 and 失败 0.
    return QString::fromUtf8(heading)
           + QStringLiteral("\n写入：%1 个文件（其中改名：%2 个）\n跳过：%3 个\n失败：%4 个").arg(written).arg(renamed).arg(skipped).arg(failed);
}
// The three headings are UTF-8 bytes, which Summary decodes with fromUtf8.
const char *const Finished = "解密完成。";
const char *const Cancelled = "解密已取消，其余文件没有解密。";
const char *const Failed = "解密因错误中止，其余文件没有解密。";

// Every entry below `root`, relative, directories with a trailing slash, sorted.
QStringList entriesBelow(const QString &root)
{
    // Hidden entries are listed too, so a leftover temporary file with a hidden name would show.
    // QDirIterator promises no order, hence the sort; a folder comes before its own content, as
    // "docs/" is a prefix of "docs/d.txt".
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The slash tells a folder from a file of the same name: the test with the blocked
        // directory expects "sub", not "sub/", and so proves that the file is still there.
        entries << QDir(root).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    entries.sort();
    return entries;
}

// Presses one button of the overwrite prompt.
ScriptedDialogs::DialogScript Press(const char *button, QStringList *hints = nullptr)
{
    // The script runs later, when the dialog comes up, so it keeps the bare pointers: `button`
    // must be a literal or live as long, and `hints` must outlive the decrypt command. The hint
    // text is read before the dialog is run, while the dialog surely still holds this question.
    return [button, hints](QDialog &dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("FmHintDlg"));
        if (hints)
            *hints << static_cast<TFmHintDlg &>(dialog).LabelHint->text();
        return ScriptedDialogs::runShown(dialog, [button](QDialog &shown) {
            shown.findChild<QPushButton *>(QString::fromLatin1(button))->click();
        });
    };
}

// Written counts every file put on disk, a renamed or CRC-damaged one too; renamed counts only
// files written; a job ended by an error counts that as one failure more.
TEST(DecryptSummary, CountsWhatTheJobDidWithEachItemOnce)
{
    using Outcome = DecryptedFile::Outcome;
    // The tree owns the nodes and `items` only points at them, so the tree has to outlive the
    // cases. Five items are enough for the case with one file of each outcome.
    ArchiveTree tree;
    std::vector<const ArchiveNode *> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(tree.addNode(nullptr, QStringLiteral("%1.txt").arg(i), NewItemRecord(ItemKind::Text)));
    // Only the item and its outcome are filled in, so the expected counts can come from nothing
    // else in the record.
    const auto file = [&](int item, Outcome outcome) { return DecryptedFile{items[size_t(item)], {}, outcome, 0, {}}; };
    // The two error codes separate the ways a job stops early: Cancelled gives End::Cancelled and
    // adds no failure, while the file system error gives End::Failed and adds one.
    const ArchiveError cancelled = MakeArchiveError(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled"));
    const ArchiveError diskFull = MakeArchiveError(ArchiveErrorCode::FileSystem, QStringLiteral("full"));

    struct Case {
        DecryptJobResult result;
        DecryptSummary::End end;
        int written, renamed, skipped, failed;
        const char *what;
    };
    // The defaults describe a job with no renames, no diversions and no error, which the summary
    // has to report as Finished.
    const auto job = [](std::vector<DecryptedFile> files, std::vector<RenamedOnDisk> renamed = {},
                        std::vector<DivertedFile> diverted = {}, ArchiveError error = {}) {
        DecryptJobResult result;
        result.files = std::move(files);
        result.renamed = std::move(renamed);
        result.diverted = std::move(diverted);
        result.error = std::move(error);
        return result;
    };
    // In the second case Written and CrcMismatch make 2 written, Damaged and Blocked make 2
    // failed. In the fourth, item 0 is both renamed and diverted but counts once, item 1 counts
    // through its diversion, and item 2 was skipped, so renamed is 2 and not 4. In the last, one
    // damaged file and the full disk make 2 failures.
    const Case cases[] = {
        {job({}), DecryptSummary::End::Finished, 0, 0, 0, 0, "an empty folder"},
        {job({file(0, Outcome::Written), file(1, Outcome::CrcMismatch), file(2, Outcome::Skipped), file(3, Outcome::Damaged),
              file(4, Outcome::Blocked)}),
         DecryptSummary::End::Finished, 2, 0, 1, 2, "one of each outcome"},
        {job({file(0, Outcome::Skipped), file(1, Outcome::Skipped), file(2, Outcome::Skipped)}),
         DecryptSummary::End::Finished, 0, 0, 3, 0, "全部跳过"},
        {job({file(0, Outcome::Written), file(1, Outcome::Written), file(2, Outcome::Skipped)},
             {{items[0], QStringLiteral("a/b"), QStringLiteral("a_b")}, {items[2], QStringLiteral("c/d"), QStringLiteral("c_d")}},
             {{items[0], {}, {}, DivertedFile::Reason::Archive}, {items[1], {}, {}, DivertedFile::Reason::EarlierOutput}}),
         DecryptSummary::End::Finished, 2, 2, 1, 0, "renamed twice, diverted, and a skipped item's safe name"},
        {job({file(0, Outcome::Written)}, {}, {}, cancelled), DecryptSummary::End::Cancelled, 1, 0, 0, 0, "cancelled"},
        {job({file(0, Outcome::Written), file(1, Outcome::Damaged)}, {}, {}, diskFull), DecryptSummary::End::Failed, 1, 0, 0, 2,
         "ended by a full disk"},
    };
    for (const Case &c : cases) {
        const DecryptSummary summary = SummaryOf(c.result);
        EXPECT_EQ(summary.end, c.end) << c.what;
        EXPECT_EQ(summary.written, c.written) << c.what;
        EXPECT_EQ(summary.renamed, c.renamed) << c.what;
        EXPECT_EQ(summary.skipped, c.skipped) << c.what;
        EXPECT_EQ(summary.failed, c.failed) << c.what;
    }

    // The first row has four different numbers, 4, 1, 2 and 3, so two counts swapped in the text
    // cannot go unnoticed.
    const struct {
        DecryptSummary summary;
        const char16_t *text;
    } texts[] = {
        {{DecryptSummary::End::Finished, 4, 1, 2, 3}, u"解密完成。\n写入：4 个文件（其中改名：1 个）\n跳过：2 个\n失败：3 个"},
        {{DecryptSummary::End::Cancelled, 1, 0, 0, 0}, u"解密已取消，其余文件没有解密。\n写入：1 个文件（其中改名：0 个）\n跳过：0 个\n失败：0 个"},
        {{DecryptSummary::End::Failed, 0, 0, 5, 1}, u"解密因错误中止，其余文件没有解密。\n写入：0 个文件（其中改名：0 个）\n跳过：5 个\n失败：1 个"},
    };
    for (const auto &t : texts)
        EXPECT_EQ(DecryptSummaryText(t.summary), QString::fromUtf16(t.text));
}

// Runs the real main window on an archive in a temporary directory, with dialogs answered from
// queues. A test builds and saves the archive at `path`, calls open(), queues the answers and
// scripts, and only then starts the command: the dialogs run inside the command, and the results
// are checked as soon as it returns.
class DecryptWindow : public ::testing::Test {
protected:
    // Only the path is set here; no file exists there until a test's builder has saved one, so
    // open() must come after that. The window is shown because the helpers give keyboard focus to
    // its views.
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("a.lkbx"));
        window.show();
    }

    void open() { test::OpenArchiveIn(window, dialogs, path, Password); }
    // Without an argument this is the output directory itself, with a trailing slash. Nothing
    // creates it here: either writeFile or the job does.
    QString out(const QString &relative = {}) const { return dir.filePath(QStringLiteral("out/") + relative); }

    // The node of the open archive's tree at `names` below the root.
    ArchiveNode *node(const QStringList &names = {}) const
    {
        // With no names the loop does not run and the root comes back, which is how
        // decryptInTree(node()) decrypts the whole archive. The pointers belong to the window's
        // tree model, so they are good only while that archive is open.
        ArchiveNode *at = window.browser()->treeModel()->tree().root();
        for (const QString &name : names) {
            ArchiveNode *found = nullptr;
            for (int i = 0; i < at->childCount(); ++i)
                if (at->child(i)->name() == name)
                    found = at->child(i);
            EXPECT_NE(found, nullptr) << name.toStdString();
            at = found;
        }
        return at;
    }

    // "解密(&D)..." of the File menu with the tree's focus on `target`.
    void decryptInTree(ArchiveNode *target)
    {
        // The selection and then the focus are put in place before trigger(), which refreshes the
        // command states from the window as it stands at that moment.
        window.browser()->selectNode(target);
        window.browser()->treeView()->setFocus();
        trigger("MnDecryptFile");
    }

    // The pop-up menu's "解密(&D)..." with the list's focus on `rows`.
    void decryptInList(std::initializer_list<int> rows)
    {
        // Select adds to the selection instead of replacing it, so rows {0, 1, 2} end up selected
        // together. Rows count within the folder the list shows, which is the root right after
        // open().
        window.browser()->listView()->currentView()->setFocus();
        for (int row : rows)
            window.browser()->listView()->selectionModel()->select(window.browser()->listModel()->index(row, 0),
                                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        trigger("MnDecryptFile1");
    }

    void trigger(const char *action)
    {
        // The states are refreshed first because a disabled QAction ignores trigger(): without the
        // refresh and the check below, a command that never ran would only show later, as missing
        // files or messages.
        window.UpdateCommandStates();
        QAction *item = window.action(QString::fromLatin1(action));
        ASSERT_TRUE(item->isEnabled()) << action;
        item->trigger();
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the settings, the directory and the scripted dialogs are in place before the
    // window is made and remain until it is gone.
    test::QuietSettings quiet;
    QTemporaryDir dir;
    QString path;
    ScriptedDialogs dialogs;
    TFmMain window;
};

// Saves one item through the file dialog and checks what that dialog was offered, then answers
// with the archive's own path and expects a refusal that leaves the archive's bytes as they were.
TEST_F(DecryptWindow, SingleItemIsSavedWhereChosenButNeverOverTheArchive)
{
    {
        test::ArchiveBuilder builder(path, Password);
        builder.item(builder.root(), QStringLiteral("notes.txt"), ItemKind::Text, {test::ContentOf(QStringLiteral("notes"), 100000)});
        builder.save();
    }
    open();
    // The answer to the file dialog and the script for the progress dialog are queued beforehand,
    // since both dialogs come and go within the decrypt call below.
    dialogs.fileAnswers.push_back(dir.filePath(QStringLiteral("saved.txt")));
    dialogs.dialogScripts.push_back(RunProgress());
    decryptInTree(node({QStringLiteral("notes.txt")}));
    EXPECT_EQ(test::ReadFile(dir.filePath(QStringLiteral("saved.txt"))), test::ContentOf(QStringLiteral("notes"), 100000));
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileRequest &request = dialogs.fileRequests.front();
    EXPECT_EQ(request.title, QStringLiteral("解密到"));
    EXPECT_EQ(request.filter, QStringLiteral("文本文件(*.txt)"));
    EXPECT_EQ(request.fileName, QStringLiteral("notes.txt"));
    EXPECT_EQ(request.directory, QFileInfo(path).absolutePath());
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{Summary(Finished, 1, 0, 0, 0)});

    const QByteArray archiveBefore = test::ReadFile(path);
    // QDir::filePath does not clean the path, so the answer keeps its "./" and differs from `path`
    // as a string though it names the same file. Comparing the two strings would not catch it.
    dialogs.fileAnswers.push_back(QDir(dir.path()).filePath(QStringLiteral("./a.lkbx")));
    decryptInTree(node({QStringLiteral("notes.txt")}));
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{ArchiveAsOutputText()});
    EXPECT_EQ(test::ReadFile(path), archiveBefore);
    // FmProgress appears once, for the first save: the refused one never started a job, which is
    // also why no second progress script was queued.
    EXPECT_EQ(dialogs.dialogsShown, (QStringList{QStringLiteral("FmLogin"), QStringLiteral("FmProgress")}));
}

// Starts from the viewer's button instead of a menu command. The file must hold the stored PNG
// bytes exactly, so writing out the decoded picture again would not do.
TEST_F(DecryptWindow, ThePhotoViewersDecryptButtonSavesItsPhoto)
{
    const QByteArray photo = test::PngBytes(test::SolidImage(40, 30, Qt::green));
    {
        test::ArchiveBuilder builder(path, Password);
        builder.item(builder.root(), QStringLiteral("p.png"), ItemKind::Photo, {photo, 40, 30});
        builder.save();
    }
    TFmImage viewer;
    window.setViewers(&viewer, nullptr);
    open();
    viewer.SetImage(NodeHandle(window.browser()->treeModel(), node({QStringLiteral("p.png")})));
    dialogs.fileAnswers.push_back(dir.filePath(QStringLiteral("saved.png")));
    dialogs.dialogScripts.push_back(RunProgress());
    viewer.SBtnDecryptToFile->click();
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests.front().fileName, QStringLiteral("p.png"));
    EXPECT_EQ(test::ReadFile(dir.filePath(QStringLiteral("saved.png"))), photo);
}

// Calls the two prepare functions directly, with no window command and no saved archive; the
// builder has to live through the loop because the nodes are its own.
TEST_F(DecryptWindow, SaveDialogFilterFollowsTheItemsKind)
{
    test::ArchiveBuilder builder(path, Password);
    struct Case {
        const char16_t *name;
        const char16_t *filter;
        const char16_t *suffix;
        const char16_t *videoFilter;
        const char16_t *fileName = nullptr;  // when not the name itself
    };
    // The items are all added as ItemKind::Other, yet the filters differ, so the difference comes
    // from the name. The last dot decides, as "archive.tar.gz" gives "gz", and the letter case is
    // kept. In "v1.0\readme" the dot stands before a separator, so there is no suffix. An
    // extension unfit for a pattern widens the filter to "*" but is still passed on as the default
    // suffix.
    const Case cases[] = {
        {u"clip.mp4", u"视频文件(*.mp4)", u"mp4", u"视频文件(*.mp4)"},
        {u"photo.JPG", u"照片文件(*.JPG)", u"JPG", u"视频文件(*.JPG)"},
        {u"song.mp3", u"音频文件(*.mp3)", u"mp3", u"视频文件(*.mp3)"},
        {u"readme.txt", u"文本文件(*.txt)", u"txt", u"视频文件(*.txt)"},
        {u"archive.tar.gz", u"未知文件(*.gz)", u"gz", u"视频文件(*.gz)"},
        {u"Makefile", u"未知文件(*)", u"", u"视频文件(*)"},
        // Extensions Qt could not read as a pattern list every file.
        {u"notes.中文", u"未知文件(*)", u"中文", u"视频文件(*)"},
        {u"a.my file", u"未知文件(*)", u"my file", u"视频文件(*)"},
        {u"a.b(1)", u"未知文件(*)", u"b(1)", u"视频文件(*)"},
        // A hostile name: the suggested file stays in the dialog's folder.
        {u"../../x.txt", u"文本文件(*.txt)", u"txt", u"视频文件(*.txt)", u".._.._x.txt"},
        {u"v1.0\\readme", u"未知文件(*)", u"", u"视频文件(*)", u"v1.0_readme"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        const ArchiveNode *item = builder.item(builder.root(), QString::fromUtf16(c.name), ItemKind::Other);
        FileRequest request;
        PrepareItemSaveDialog(request, *item);
        EXPECT_EQ(request.filter, QString::fromUtf16(c.filter));
        EXPECT_EQ(request.defaultSuffix, QString::fromUtf16(c.suffix));
        EXPECT_EQ(request.fileName, QString::fromUtf16(c.fileName ? c.fileName : c.name));
        // The same request is filled a second time, so the video variant has to replace the filter
        // left by the first call.
        PrepareVideoSaveDialog(request, *item);
        EXPECT_EQ(request.filter, QString::fromUtf16(c.videoFilter));
    }
}

// Presses the cancel button where the second output file gets its first chunk, on the
// window's thread, while the job waits there.
class CancelAtSecondFile final : public FileCallHook {
public:
    // Takes the address of the caller's pointer because the dialog does not exist yet when the
    // hook is installed; the pointer must be set before the second file's first write.
    // Registration lasts exactly as long as this object.
    explicit CancelAtSecondFile(TFmProgress **progress) : m_progress(progress) { SetFileCallHook(this); }
    ~CancelAtSecondFile() override { SetFileCallHook(nullptr); }

    // Called on the job's thread before a file call goes ahead; returning 0 lets the call proceed.
    int before(const FileCallInfo &call) override
    {
        if (call.call == FileCall::Create)
            ++created;
        // The order of the conditions matters: exchange() runs only for a write to the second
        // file, so writes to the first do not use up the single press. The blocking connection
        // holds the job until click() has returned, and with it the cancel question; it would
        // deadlock if the job ran on the window's thread.
        if (call.call == FileCall::Write && created == 2 && !m_pressed.exchange(true))
            QMetaObject::invokeMethod(*m_progress, [this] { (*m_progress)->BtnCancel->click(); }, Qt::BlockingQueuedConnection);
        return 0;
    }

    // Atomic because the job's thread counts while the test reads the value from the window's
    // thread.
    std::atomic<int> created = 0;  // output files begun

private:
    TFmProgress **m_progress;
    std::atomic<bool> m_pressed = false;
};

TEST_F(DecryptWindow, CancelDuringTheSecondOfThreeFilesKeepsTheFirstOnly)
{
    const QByteArray big = test::ContentOf(QStringLiteral("big"), 3 * 1048560);
    {
        test::ArchiveBuilder builder(path, Password);
        ArchiveNode *folder = builder.folder(builder.root(), QStringLiteral("big"));
        for (const char *name : {"one.bin", "two.bin", "three.bin"})
            builder.item(folder, QString::fromLatin1(name), ItemKind::Other, {big});
        builder.save();
    }
    open();
    TFmProgress *progress = nullptr;
    // Installed only after the archive was built and opened, so that file calls made for those do
    // not enter the count. Being declared after `progress`, it is unregistered before the pointer
    // it watches goes away.
    CancelAtSecondFile hook(&progress);
    dialogs.fileAnswers.push_back(out());
    dialogs.dialogScripts.push_back(RunProgress(&progress));
    dialogs.questionAnswers.push_back(true);
    decryptInTree(node({QStringLiteral("big")}));

    // The question comes first, then the summary. The file that was interrupted and the one never
    // begun count neither as skipped nor as failed, so only the 1 written file appears.
    EXPECT_EQ(dialogs.takeMessageTexts(), (QStringList{QStringLiteral("正在解密文件，您确认要取消解密文件吗？"),
                                                       Summary(Cancelled, 1, 0, 0, 0)}));
    EXPECT_EQ(entriesBelow(out()), QStringList{QStringLiteral("one.bin")});  // no temporary file either
    EXPECT_EQ(test::ReadFile(out(QStringLiteral("one.bin"))), big);
    EXPECT_EQ(hook.created, 2) << "the third file was begun";
    ASSERT_EQ(dialogs.directoryRequests.size(), 1u);
    EXPECT_EQ(dialogs.directoryRequests[0].title, QStringLiteral("解密到:"));
    EXPECT_EQ(dialogs.directoryRequests[0].directory, QFileInfo(path).absolutePath());
}

TEST_F(DecryptWindow, OverwritePromptFollowsTheButtons)
{
    {
        test::ArchiveBuilder builder(path, Password);
        ArchiveNode *folder = builder.folder(builder.root(), QStringLiteral("f"));
        for (const char *name : {"1.txt", "2.txt", "3.txt"})
            builder.item(folder, QString::fromLatin1(name), ItemKind::Text, {test::ContentOf(QString::fromLatin1(name))});
        builder.save();
    }
    open();
    // Puts all three files back to "old" before each round, so the second round does not start
    // from what the first one wrote.
    auto fillOld = [&] {
        for (const char *name : {"1.txt", "2.txt", "3.txt"})
            writeFile(out(QString::fromLatin1(name)), "old");
    };

    // "跳过" at the first, "全部覆盖" at the second: the third is overwritten without a question.
    fillOld();
    QStringList hints;
    dialogs.fileAnswers.push_back(out());
    // Scripts are used in the order the dialogs open: the progress dialog first, then the prompts
    // that come up while it is still running.
    dialogs.dialogScripts.push_back(RunProgress());
    dialogs.dialogScripts.push_back(Press("BtnNotOver", &hints));
    dialogs.dialogScripts.push_back(Press("BtnOverAll", &hints));
    decryptInTree(node({QStringLiteral("f")}));
    EXPECT_EQ(hints.value(0), QStringLiteral("文件“%1”已经存在，请选择下面操作。").arg(QDir::toNativeSeparators(out(QStringLiteral("1.txt")))));
    // Two hints for three existing files: after "全部覆盖" at 2.txt no prompt came for 3.txt.
    EXPECT_EQ(hints.size(), 2);
    EXPECT_EQ(test::ReadFile(out(QStringLiteral("1.txt"))), "old");
    EXPECT_EQ(test::ReadFile(out(QStringLiteral("2.txt"))), test::ContentOf(QStringLiteral("2.txt")));
    EXPECT_EQ(test::ReadFile(out(QStringLiteral("3.txt"))), test::ContentOf(QStringLiteral("3.txt")));
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{Summary(Finished, 2, 0, 1, 0)});

    // Enter overwrites one file; the title bar's close at the next ends the job there.
    fillOld();
    dialogs.fileAnswers.push_back(out());
    // The second round asks again from 1.txt on, so "全部覆盖" holds for one job only.
    dialogs.dialogScripts.push_back(RunProgress());
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        return ScriptedDialogs::runShown(dialog, [](QDialog &shown) { QTest::keyClick(&shown, Qt::Key_Return); });
    });
    dialogs.dialogScripts.push_back([](QDialog &dialog) { return ScriptedDialogs::runShown(dialog, [](QDialog &shown) { shown.close(); }); });
    decryptInTree(node({QStringLiteral("f")}));
    // An empty queue proves that both prompts really appeared; a script left over would mean that
    // the job ended or overwrote without asking.
    EXPECT_TRUE(dialogs.dialogScripts.empty());
    EXPECT_EQ(test::ReadFile(out(QStringLiteral("1.txt"))), test::ContentOf(QStringLiteral("1.txt")));
    EXPECT_EQ(test::ReadFile(out(QStringLiteral("2.txt"))), "old");
    EXPECT_EQ(test::ReadFile(out(QStringLiteral("3.txt"))), "old");
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{Summary(Cancelled, 1, 0, 0, 0)});
}

// The items are handled in the order a.txt, sub, z.txt. The file named "sub" blocks the folder, so
// a.txt is written and b.txt and z.txt are not; the summary counts 1 written and the directory
// error as the 1 failure.
TEST_F(DecryptWindow, ADirectoryThatCannotBeMadeIsOneMessageAndTheEnd)
{
    {
        test::ArchiveBuilder builder(path, Password);
        builder.item(builder.root(), QStringLiteral("a.txt"), ItemKind::Text, {test::ContentOf(QStringLiteral("a"))});
        ArchiveNode *sub = builder.folder(builder.root(), QStringLiteral("sub"));
        builder.item(sub, QStringLiteral("b.txt"), ItemKind::Text, {test::ContentOf(QStringLiteral("b"))});
        builder.item(builder.root(), QStringLiteral("z.txt"), ItemKind::Text, {test::ContentOf(QStringLiteral("z"))});
        builder.save();
    }
    open();
    writeFile(out(QStringLiteral("sub")), "a file where the folder goes");
    dialogs.fileAnswers.push_back(out());
    dialogs.dialogScripts.push_back(RunProgress());
    decryptInTree(node());
    EXPECT_EQ(dialogs.takeMessageTexts(), (QStringList{DirectoryFailedText(QDir::cleanPath(out(QStringLiteral("sub")))),
                                                       Summary(Failed, 1, 0, 0, 1)}));
    EXPECT_EQ(entriesBelow(out()), (QStringList{QStringLiteral("a.txt"), QStringLiteral("sub")}));
}

// The bar's length comes from the total, not from the files one by one: 140,000 / 65,535 is about
// 2.14, rounded up to 3, whereas 70,000 / 65,535 is about 1.07 and would round up to 2 for each
// file.
TEST_F(DecryptWindow, RootRecreatesEveryFolderAndTheBarCountsInUnitsOf65535)
{
    {
        test::ArchiveBuilder builder(path, Password);
        builder.folder(builder.root(), QStringLiteral("empty"));
        ArchiveNode *docs = builder.folder(builder.root(), QStringLiteral("docs"));
        builder.folder(builder.folder(docs, QStringLiteral("deep")), QStringLiteral("deeper"));
        builder.item(docs, QStringLiteral("d.txt"), ItemKind::Text, {test::ContentOf(QStringLiteral("d"), 70000)});
        builder.item(builder.root(), QStringLiteral("r.txt"), ItemKind::Text, {test::ContentOf(QStringLiteral("r"), 70000)});
        builder.save();
    }
    open();
    TFmProgress *progress = nullptr;
    // Both start at -1, a value the checks below do not accept, so a progress dialog that never
    // ran cannot pass.
    int maximum = -1;
    int value = -1;
    dialogs.fileAnswers.push_back(out());
    // Written out instead of using RunProgress because the bar has to be read after exec() has
    // returned but before the script hands the dialog back; `progress` is not used after that.
    dialogs.dialogScripts.push_back([&](QDialog &dialog) {
        progress = static_cast<TFmProgress *>(&dialog);
        const int result = dialog.exec();
        maximum = progress->ProgressBar1->maximum();
        value = progress->ProgressBar1->value();
        return result;
    });
    decryptInTree(node());
    EXPECT_EQ(entriesBelow(out()), (QStringList{QStringLiteral("docs/"), QStringLiteral("docs/d.txt"), QStringLiteral("docs/deep/"),
                                                QStringLiteral("docs/deep/deeper/"), QStringLiteral("empty/"), QStringLiteral("r.txt")}));
    EXPECT_EQ(test::ReadFile(out(QStringLiteral("docs/d.txt"))), test::ContentOf(QStringLiteral("d"), 70000));
    // 2 x 70,000 bytes are 3 steps, not 2 + 2.
    EXPECT_EQ(maximum, 3);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{Summary(Finished, 2, 0, 0, 0)});
}

// The good file lies between two bad ones, so the job is shown to go on after a mismatch. Files
// with a wrong CRC stay on disk and count as written, which makes 3 written and 0 failed.
TEST_F(DecryptWindow, EveryBadFileIsWarnedOnceAndKept)
{
    {
        test::ArchiveBuilder builder(path, Password);
        ArchiveNode *folder = builder.folder(builder.root(), QStringLiteral("f"));
        for (const char *name : {"bad1.txt", "good.txt", "bad2.txt"}) {
            test::ItemSpec spec(test::ContentOf(QString::fromLatin1(name)));
            spec.corruptCrc = QByteArray(name).startsWith("bad");
            builder.item(folder, QString::fromLatin1(name), ItemKind::Text, spec);
        }
        builder.save();
    }
    open();
    dialogs.fileAnswers.push_back(out());
    dialogs.dialogScripts.push_back(RunProgress());
    decryptInList({0});  // one folder entry
    EXPECT_EQ(dialogs.takeMessageTexts(), (QStringList{CrcMismatchText(out(QStringLiteral("bad1.txt"))),
                                                       CrcMismatchText(out(QStringLiteral("bad2.txt"))),
                                                       Summary(Finished, 3, 0, 0, 0)}));
    // The expected messages above are made with CrcMismatchText itself, so they would match even
    // if it left out the path; this check closes that gap.
    EXPECT_TRUE(CrcMismatchText(out(QStringLiteral("bad1.txt"))).contains(QDir::toNativeSeparators(out(QStringLiteral("bad1.txt")))))
        << "the warning names the file";
    for (const char *name : {"bad1.txt", "good.txt", "bad2.txt"})
        EXPECT_EQ(test::ReadFile(out(QString::fromLatin1(name))), test::ContentOf(QString::fromLatin1(name)));
}

TEST_F(DecryptWindow, HostileNamesStayInsideTheChosenDirectory)
{
    // An absolute path, but within the temporary directory, so that a file written there would be
    // removed with it.
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    {
        test::ArchiveBuilder builder(path, Password);
        builder.item(builder.root(), QStringLiteral("../x"), ItemKind::Text, {QByteArray("up")});
        builder.item(builder.root(), outside, ItemKind::Text, {QByteArray("absolute")});
        builder.item(builder.root(), QStringLiteral("ok.txt"), ItemKind::Text, {QByteArray("fine")});
        builder.save();
    }
    // The chosen directory is out/in, one level below out(), so "../x" taken literally would land
    // at out/x, where the listing of out() would show it.
    open();
    // A selection of several items goes through the directory chooser.
    dialogs.fileAnswers.push_back(out(QStringLiteral("in")));
    dialogs.dialogScripts.push_back(RunProgress());
    decryptInList({0, 1, 2});

    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("x"))));
    EXPECT_FALSE(QFileInfo::exists(outside));
    // replace() changes the string in place, hence the copy. "/t/outside.txt" becomes
    // "_t_outside.txt", a single name with no folder part.
    const QString flattened = QString(outside).replace(u'/', u'_');
    EXPECT_EQ(entriesBelow(out()), (QStringList{QStringLiteral("in/"), QStringLiteral("in/.._x"), QStringLiteral("in/") + flattened,
                                                QStringLiteral("in/ok.txt")}));
    const QStringList messages = dialogs.takeMessageTexts();
    // An ASSERT, since the lines below index the list. Both renames share one message, shown
    // before the summary, which counts 3 written, 2 of them renamed.
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("“../x” → “.._x”"))) << messages[0].toStdString();
    EXPECT_EQ(messages[1], Summary(Finished, 3, 2, 0, 0));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("“%1” → “%2”").arg(outside, flattened))) << messages[0].toStdString();
}

TEST_F(DecryptWindow, FileLabelIsShortenedInTheMiddleAndTheDialogClosesWithTheJob)
{
    const QString longPath = QStringLiteral("/start/") + QString(300, u'm') + QStringLiteral("/end.txt");
    // The job only reports one path and returns, which is enough for the dialog to close itself as
    // Accepted. The 300 letters make the path too long for the label, while the tool tip keeps all
    // of it. The total of 0 leaves the bar's maximum at 0.
    TFmProgress progress(&window, [&](const DecryptJobCallbacks &callbacks) { callbacks.onFile(longPath); }, 0);
    EXPECT_EQ(progress.exec(), QDialog::Accepted);
    const QString shown = progress.LabelFileName->text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/start/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/end.txt"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u'…'));
    EXPECT_EQ(progress.LabelFileName->toolTip(), longPath);
    EXPECT_EQ(progress.ProgressBar1->maximum(), 0);
}

// While the cancel question is open the job stops at its next report, and a job that ended
// meanwhile leaves the dialog open until the question has been answered.
TEST_F(DecryptWindow, TheCancelQuestionHoldsTheJobAndOutlivesNoDialog)
{
    // Without a report the job runs to its end during the question, so `finished` is already true;
    // with one it waits inside onFile() and `finished` stays false until the question is answered.
    for (const bool jobReports : {false, true}) {
        SCOPED_TRACE(jobReports);
        // Atomic because the job sets them on its own thread while the window's thread reads them.
        std::atomic<bool> started = false;
        std::atomic<bool> finished = false;
        TFmProgress progress(&window, [&](const DecryptJobCallbacks &callbacks) {
            started = true;
            if (jobReports)
                callbacks.onFile(QStringLiteral("a.txt"));
            finished = true;
        }, 0);
        progress.Timer1->setInterval(0);
        // Starts as the opposite of what is expected, so the test fails if the question was never
        // asked.
        bool visibleWhileAsking = false;
        bool finishedWhileAsking = true;
        // Runs while the question is open. Events are processed while waiting for the job to
        // start, so the window's thread is not blocked meanwhile.
        dialogs.whileAsking = [&] {
            while (!started)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QTest::qWait(50);  // time for the job to go on, or for its end to arrive
            visibleWhileAsking = progress.isVisible();
            finishedWhileAsking = finished;
        };
        dialogs.questionAnswers.push_back(false);
        const int result = ScriptedDialogs::runShown(progress, [](QDialog &shown) {
            static_cast<TFmProgress &>(shown).BtnCancelClick();
        });
        // The callback refers to this round's local variables, so it has to be dropped before they
        // go out of scope.
        dialogs.whileAsking = nullptr;

        EXPECT_TRUE(visibleWhileAsking);
        EXPECT_EQ(finishedWhileAsking, !jobReports);
        // The answer was no, so the job ran to its end and the dialog closed as Accepted, with
        // cancelled() still false.
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_TRUE(finished);
        EXPECT_FALSE(progress.cancelled());
        EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{QStringLiteral("正在解密文件，您确认要取消解密文件吗？")});
    }
}

} // namespace
} // namespace arkelo
