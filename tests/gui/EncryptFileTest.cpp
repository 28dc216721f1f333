// Encrypting files into the open archive from the window: the file list, the checks before
// a batch, the options dialog, the batch on its worker thread with its abort, and drops.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "JobDialogScripts.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "core/file/FileCalls.h"
#include "core/media/MediaPack.h"
#include "gui/browser/ItemListView.h"
#include "gui/common/ItemReaders.h"
#include "gui/import/EncryptFileTypes.h"
#include "gui/import/EncryptRun.h"
#include "gui/import/UnitEncryptFile.h"
#include "gui/import/UnitEncryptOptions.h"
#include "gui/session/ChangeReport.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/session/OpenArchive.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace arkelo {
namespace {

using test::AcceptOptions;
using test::ColumnTexts;
using test::EncryptRun;
using test::ScriptedDialogs;

const QString Password = QStringLiteral("pw");

// Creates missing folders, replaces an existing file and returns the path, so a call can stand
// directly in a list of files. A failed open is an EXPECT because ASSERT needs a function that
// returns void.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

// Answers a dialog as cancelled without showing it or touching its controls.
ScriptedDialogs::DialogScript RejectDialog()
{
    return [](QDialog &) { return int(QDialog::Rejected); };
}

// Which names each entry of the open dialog's filter shows, read as Qt's dialog reads an
// entry: the patterns between its parentheses, letter case as the file system has it.
TEST(EncryptFileTypes, AllFilesListsEveryFileAndEachKindItsOwn)
{
    // The filters run parallel to the captions, one for each, and the tests use the same index for
    // a filter and its menu entry.
    const QStringList filters = EncryptFileFilters();
    ASSERT_EQ(filters.size(), EncryptFileTypeCaptions().size());
    const auto shows = [&filters](int entry, const QString &name) {
        const QString filter = filters.at(entry);
        // Cuts out the text between the first "(" and the last ")". For "A (*.x *.y)" these stand
        // at 2 and 10, so 7 characters from position 3 give "*.x *.y", which is then split at the
        // space.
        const qsizetype open = filter.indexOf(u'(');
        const QStringList patterns = filter.mid(open + 1, filter.lastIndexOf(u')') - open - 1).split(u' ', Qt::SkipEmptyParts);
        for (const QString &pattern : patterns) {
            // The expression is anchored and case-sensitive: a pattern must cover the whole name,
            // and "photo.JPG" is shown only if the filter spells out a pattern for capitals.
            const QRegularExpression wildcard(QRegularExpression::wildcardToRegularExpression(pattern));
            if (wildcard.match(name).hasMatch())
                return true;
        }
        return false;
    };
    // "README" has no dot, so entry 0 needs a pattern that does not ask for one; "*.*" would miss
    // it. The pairs in both letter cases check that each kind lists its endings in small letters
    // and in capitals.
    const struct {
        const char16_t *name;
        int entry;
        bool shown;
    } cases[] = {
        {u"manual.pdf", 0, true},  {u"README", 0, true},     {u"报告.docx", 0, true},  {u"clip.MKV", 0, true},
        {u"manual.pdf", 4, false}, {u"letter.rtf", 4, true}, {u"LETTER.RTF", 4, true}, {u"notes.txt", 4, true},
        {u"clip.mkv", 1, true},    {u"clip.mkv", 2, false},  {u"photo.JPG", 2, true},  {u"song.flac", 3, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shows(c.entry, QString::fromUtf16(c.name)), c.shown)
            << QString::fromUtf16(c.name).toStdString() << " in " << filters.at(c.entry).toStdString();
    EXPECT_TRUE(filters.at(0).startsWith(QStringLiteral("所有文件 ")));
}

// The window is shown without an archive. Each test builds what it needs, at `path` where it uses
// the window's own archive, and then calls open(). Dialogs never wait for a user: file lists,
// dialog scripts and answers are queued beforehand and used up in order.
class EncryptWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("a.lkbx"));
        window.show();
    }

    void open() { test::OpenArchiveIn(window, dialogs, path, Password); }
    QString source(const QString &relative) const { return dir.filePath(QStringLiteral("src/") + relative); }
    NodeTreeModel *treeModel() const { return window.browser()->treeModel(); }
    ArchiveNode *root() const { return treeModel()->tree().root(); }

    // For nodes that must exist: a missing one records a failure by name and still gives null,
    // which callers use without a check.
    ArchiveNode *child(const ArchiveNode *parent, const QString &name) const
    {
        for (int row = 0; row < parent->childCount(); ++row)
            if (parent->child(row)->name() == name)
                return parent->child(row);
        ADD_FAILURE() << "no " << name.toStdString();
        return nullptr;
    }

    // An entry of the File menu's "加密文件", as the menu enables it.
    void encryptMenu(int type)
    {
        // The menu's enabled state is brought up to date first, as nothing else does so between
        // the test's setup and the trigger. The trigger comes back after the dialogs are done, so
        // everything they will ask for has to be queued before this call.
        window.UpdateCommandStates();
        QMenu *menu = window.findChild<QMenu *>(QStringLiteral("MnEncryptFile"));
        ASSERT_TRUE(menu->isEnabled());
        menu->actions().at(type)->trigger();
    }

    test::QuietSettings quiet;
    // Declared before the window, so the folder and the scripted dialogs are still there while the
    // window is being destroyed.
    QTemporaryDir dir;
    QString path;
    ScriptedDialogs dialogs;
    TFmMain window;
};

// Sizes are rounded up to whole kilobytes: 0 bytes stay 0 KB, 1 byte gives 1 KB, and 1025 * 1024 -
// 1 bytes give 1,025 KB with a thousands separator.
TEST_F(EncryptWindow, ListShowsEachExistingFileWithItsSizeInWholeKilobytes)
{
    test::ArchiveBuilder(path, Password).save();
    open();
    const QString empty = writeFile(source(QStringLiteral("empty.txt")), {});
    const QString one = writeFile(source(QStringLiteral("one.JPG")), "x");
    const QString big = writeFile(source(QStringLiteral("big.bin")), QByteArray(1025 * 1024 - 1, 'b'));
    const QString missing = source(QStringLiteral("missing.txt"));

    // Made directly and not through the menu, so the test can use its buttons without running it
    // as a dialog.
    TFmEncryptFile form(*treeModel(), window.browser()->archive(), root(), &window);
    EXPECT_FALSE(form.BtnSelectAll->isEnabled());
    EXPECT_FALSE(form.BtnRemove->isEnabled());
    // One missing file and one listed twice: the missing one gets no row, while the duplicate gets
    // a second row.
    dialogs.fileListAnswers.push_back({empty, missing, one, big, one});
    form.PopupMenu1->actions().at(2)->trigger();

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    // The third entry of the popup menu opens the file dialog with the third filter already
    // chosen.
    EXPECT_EQ(dialogs.fileRequests[0].selectedFilter, EncryptFileFilters().at(2));
    EXPECT_TRUE(dialogs.fileRequests[0].selectedFilter.startsWith(QStringLiteral("照片文件 (*.BMP *.GIF")));
    EXPECT_TRUE(dialogs.fileRequests[0].selectedFilter.contains(QStringLiteral(" *.jpg ")));
    EXPECT_EQ(ColumnTexts(form.ListView1, TFmEncryptFile::ColumnFileName), (QStringList{empty, one, big, one}));
    EXPECT_EQ(ColumnTexts(form.ListView1, TFmEncryptFile::ColumnSize),
              (QStringList{QStringLiteral("0 KB"), QStringLiteral("1 KB"), QStringLiteral("1,025 KB"), QStringLiteral("1 KB")}));
    EXPECT_EQ(ColumnTexts(form.ListView1, TFmEncryptFile::ColumnProgress), QStringList(4, QStringLiteral("0%")));
    EXPECT_EQ(ColumnTexts(form.ListView1, TFmEncryptFile::ColumnStatus), QStringList(4, QString()));
    EXPECT_TRUE(form.BtnSelectAll->isEnabled());
    EXPECT_FALSE(form.BtnRemove->isEnabled());
    EXPECT_TRUE(form.BtnStartEncryption->isEnabled());

    form.BtnSelectAll->click();
    EXPECT_TRUE(form.BtnRemove->isEnabled());
    form.ListView1->clearSelection();
    // Rows 1 and 3 are the two entries of the same file, so the empty and the big one remain, in
    // their old order.
    form.ListView1->topLevelItem(1)->setSelected(true);
    form.ListView1->topLevelItem(3)->setSelected(true);
    form.BtnRemove->click();
    EXPECT_EQ(ColumnTexts(form.ListView1, TFmEncryptFile::ColumnFileName), (QStringList{empty, big}));
    // After a removal the select-all button is off as well, although two rows are left.
    EXPECT_FALSE(form.BtnSelectAll->isEnabled());
    EXPECT_FALSE(form.BtnRemove->isEnabled());

    // Emptied, then the add dialog cancelled: nothing is left to start.
    form.ListView1->selectAll();
    form.BtnRemove->click();
    // An empty answer stands for a cancelled file dialog.
    dialogs.fileListAnswers.push_back({});
    form.PopupMenu1->actions().at(0)->trigger();
    EXPECT_FALSE(form.BtnStartEncryption->isEnabled());
}

// The checks have a fixed order, and the cases are built so that an earlier one hides a later one.
// The first check that fails gives the only message, and the options dialog appears only when all
// have passed.
TEST_F(EncryptWindow, StartIsRefusedForNoFilesThenTooManyNodesThenTooLittleSpace)
{
    // A root and 19,998 items: 19,999 nodes.
    NodeTreeModel model;
    ArchiveTree tree;
    ArchiveNode *treeRoot = tree.addNode(nullptr, QStringLiteral("root"), NewRootRecord());
    for (int i = 0; i < MaxArchiveNodes - 2; ++i)
        tree.addNode(treeRoot, QString::number(i), NewItemRecord(ItemKind::Other));
    // The tree is moved into the model, so the form below takes its root from the model and not
    // from the local variables.
    model.adopt(std::move(tree));
    // No archive is written at this path; the space check gets by with the folder, which exists.
    // The other path lies in a folder that does not exist, and so has no space to offer.
    const OpenArchive roomy = MakeArchiveRef(dir.filePath(QStringLiteral("a.lkbx")), Password);
    const OpenArchive nowhere = MakeArchiveRef(QStringLiteral("/no such folder/a.lkbx"), Password);
    const QString file = writeFile(source(QStringLiteral("f.txt")), "text");

    struct Case {
        const OpenArchive *archive;
        int rows;
        QStringList messages;
        bool optionsShown;
    };
    // With 19,999 nodes present, two rows make 20,001, one over the limit, and the message about
    // the count comes although the disk check would fail too. One row makes exactly 20,000, which
    // is allowed, so the same archive then fails for space.
    const Case cases[] = {
        {&roomy, 0, {QStringLiteral("没有文件，请先添加文件。")}, false},
        {&nowhere, 2, {QStringLiteral("加密档案里的文件总数不能超过20000个，已超过1个。")}, false},
        {&nowhere, 1, {QStringLiteral("加密档案所在的磁盘空间不够。")}, false},
        {&roomy, 1, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rows);
        TFmEncryptFile form(model, *c.archive, model.tree().root(), &window);
        for (int row = 0; row < c.rows; ++row)
            form.AddFile(file);
        // Cleared after the form is filled, so the list names only dialogs opened by the start
        // button.
        dialogs.dialogsShown.clear();
        // Queued only where the options are expected; an unused script would be left over for a
        // later dialog.
        if (c.optionsShown)
            dialogs.dialogScripts.push_back(RejectDialog());
        form.BtnStartEncryption->click();
        EXPECT_EQ(dialogs.takeMessageTexts(), c.messages);
        EXPECT_EQ(dialogs.dialogsShown, c.optionsShown ? QStringList{QStringLiteral("FmEncryptOptions")} : QStringList());
        // Nothing began: the list is as it was and can still be changed.
        EXPECT_EQ(form.ListView1->topLevelItemCount(), c.rows);
        EXPECT_FALSE(form.batchRunning());
        EXPECT_TRUE(form.BtnAddFile->isEnabled());
    }
}

// The dialog shows a copy of the tree without its items, so positions in the copy differ from
// positions in the archive.
TEST_F(EncryptWindow, OptionsOfferTheFoldersOnlyWithTheCurrentOneChosen)
{
    // Under the root come docs, top.txt and music, at 0, 1 and 2. In the copy top.txt is left out
    // and music moves up to 1.
    ArchiveTree tree;
    ArchiveNode *treeRoot = tree.addNode(nullptr, QStringLiteral("root"), NewRootRecord());
    ArchiveNode *docs = tree.addNode(treeRoot, QStringLiteral("docs"), NewFolderRecord());
    ArchiveNode *deep = tree.addNode(docs, QStringLiteral("deep"), NewFolderRecord());
    tree.addNode(deep, QStringLiteral("in deep.txt"), NewItemRecord(ItemKind::Text));
    tree.addNode(treeRoot, QStringLiteral("top.txt"), NewItemRecord(ItemKind::Text));
    tree.addNode(treeRoot, QStringLiteral("music"), NewFolderRecord());

    TFmEncryptOptions options(tree, deep, &window);
    QTreeWidgetItem *rootCopy = options.TV->topLevelItem(0);
    ASSERT_EQ(options.TV->topLevelItemCount(), 1);
    ASSERT_EQ(rootCopy->childCount(), 2);
    EXPECT_EQ(rootCopy->child(0)->text(0), QStringLiteral("docs"));
    EXPECT_EQ(rootCopy->child(1)->text(0), QStringLiteral("music"));
    ASSERT_EQ(rootCopy->child(0)->childCount(), 1);
    // The folder "deep" holds one item, which must not appear.
    EXPECT_EQ(rootCopy->child(0)->child(0)->childCount(), 0);
    EXPECT_EQ(options.TV->currentItem(), rootCopy->child(0)->child(0));
    // The parent is expanded so that the chosen folder can be seen.
    EXPECT_TRUE(rootCopy->child(0)->isExpanded());
    // The root refuses to be collapsed, even from code.
    rootCopy->setExpanded(false);
    EXPECT_TRUE(rootCopy->isExpanded());

    // Size choices start disabled and come on only through EnabledImageOptions(). The default
    // button stays off even then.
    EXPECT_FALSE(options.GroupBoxImageOption->isEnabled());
    EXPECT_FALSE(options.SpinEditImageWidth->isEnabled());
    EXPECT_FALSE(options.BtnDefault->isEnabled());
    options.EnabledImageOptions();
    EXPECT_TRUE(options.RBtnCustomImage->isEnabled());
    EXPECT_TRUE(options.SpinEditImageHeight->isEnabled());
    EXPECT_FALSE(options.BtnDefault->isEnabled());

    options.BtnHelp->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].caption, MsgCaption::Explain);
    EXPECT_EQ(CaptionText(MsgCaption::Explain), QStringLiteral("说明"));

    // OK gives the chosen folder and size.
    struct Case {
        QRadioButton *radio;
        PhotoLimit limit;
    };
    // Set once before the loop. Only the custom choice may return these figures; the fixed sizes
    // must ignore them.
    options.SpinEditImageWidth->setValue(1000);
    options.SpinEditImageHeight->setValue(700);
    // The original size is given as 0 by 0.
    const Case cases[] = {{options.RBtnImage800x600, {800, 600}},  {options.RBtnImage1280x720, {1280, 720}},
                          {options.RBtnImage1920x1080, {1920, 1080}}, {options.RBtnCustomImage, {1000, 700}},
                          {options.RBtnImageOriginal, {0, 0}}};
    for (const Case &c : cases) {
        c.radio->click();
        options.TV->setCurrentItem(rootCopy->child(1));
        // The dialog is not being run, so OK only sets its result, and the same dialog serves
        // every round.
        options.BtnOk->click();
        EXPECT_EQ(options.result(), QDialog::Accepted);
        EXPECT_EQ(options.maxPhoto().width, c.limit.width) << c.radio->objectName().toStdString();
        EXPECT_EQ(options.maxPhoto().height, c.limit.height) << c.radio->objectName().toStdString();
        // music is child 1 in the copy but child 2 in the archive, so this fails if the dialog
        // maps folders by their position.
        EXPECT_EQ(options.targetFolder(), treeRoot->child(2));
    }
}

// Follows a whole batch from the menu to the disk: rows and closing message, then the window's
// tree and list, then the contents as a separate read finds them.
TEST_F(EncryptWindow, BatchAddsTheFilesUnderUniqueNamesAndTheFolderShowsThem)
{
    {
        test::ArchiveBuilder builder(path, Password);
        ArchiveNode *docs = builder.folder(builder.root(), QStringLiteral("docs"));
        builder.item(docs, QStringLiteral("a.txt"), ItemKind::Text, {QByteArray("old")});
        builder.item(builder.root(), QStringLiteral("r.txt"), ItemKind::Text, {QByteArray("r")});
        builder.save();
    }
    open();
    const QByteArray bigText = test::ContentOf(QStringLiteral("big"), 200000);
    const QString a = writeFile(source(QStringLiteral("a.txt")), "new a");
    const QString b = writeFile(source(QStringLiteral("b.txt")), bigText);
    const QString empty = writeFile(source(QStringLiteral("e.txt")), {});
    // The selected item's folder is where the files go.
    window.browser()->selectNode(child(child(root(), QStringLiteral("docs")), QStringLiteral("a.txt")));

    // Keeps the list dialog's result and the texts of its rows, which can then be checked after
    // the dialog has gone.
    EncryptRun run;
    QString chosenFolder;
    // The same file is listed twice, and the empty one comes last.
    dialogs.fileListAnswers.push_back({a, b, a, empty});
    // Scripts are used in the order the dialogs open: the list form first, then the options that
    // its start button brings up.
    dialogs.dialogScripts.push_back(run.script());
    dialogs.dialogScripts.push_back(AcceptOptions([&](TFmEncryptOptions &options) {
        chosenFolder = options.TV->currentItem()->text(0);
        // There is no photo in this batch, so the size choices stay disabled.
        EXPECT_FALSE(options.GroupBoxImageOption->isEnabled());
    }));
    encryptMenu(4);

    EXPECT_EQ(dialogs.fileRequests.at(0).selectedFilter, EncryptFileFilters().at(4));
    EXPECT_EQ(chosenFolder, QStringLiteral("docs"));
    EXPECT_EQ(run.result, QDialog::Accepted);
    EXPECT_EQ(run.status, QStringList(4, QStringLiteral("成功")));
    // An empty file has no bytes to report progress for: its row stays at 0% and still ends as a
    // success.
    EXPECT_EQ(run.progress, (QStringList{QStringLiteral("100%"), QStringLiteral("100%"), QStringLiteral("100%"), QStringLiteral("0%")}));
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{QStringLiteral("加密文件完成，其中加密成功4个，加密失败0个。")});

    // docs already holds "a.txt", so the first copy becomes "a (1).txt" and the second "a
    // (2).txt". The number goes before the ending, and the old item keeps its name and place.
    const QStringList expected{QStringLiteral("a.txt"), QStringLiteral("a (1).txt"), QStringLiteral("b.txt"),
                               QStringLiteral("a (2).txt"), QStringLiteral("e.txt")};
    ArchiveNode *docs = child(root(), QStringLiteral("docs"));
    EXPECT_EQ(test::ChildNames(docs), expected);
    EXPECT_EQ(window.browser()->selectedNode(), docs);
    EXPECT_EQ(window.browser()->listModel()->rowCount(), 5);
    // Compares pointers: the list must show the very nodes of the window's tree, including the
    // last one added.
    EXPECT_EQ(window.browser()->listModel()->nodeAt(4), docs->child(4));

    // What the file holds, read back without the window.
    ArchiveTree reread;
    ASSERT_TRUE(LoadNodeTable(reread, MakeArchiveRef(path, Password)).ok());
    // docs is child 0 of the root because the builder added it before r.txt.
    ArchiveNode *docsOnDisk = reread.root()->child(0);
    EXPECT_EQ(test::ChildNames(docsOnDisk), expected);
    // In the order of the expected names: the old item is untouched, and both copies hold the new
    // text.
    const QByteArray contents[] = {"old", "new a", bigText, "new a", {}};
    for (int row = 0; row < 5; ++row) {
        QByteArray content;
        const ItemRead read = ReadItemContent(MakeArchiveRef(path, Password), docsOnDisk->child(row)->info(), content);
        EXPECT_TRUE(read.ok && read.crcMatches) << row;
        EXPECT_EQ(content, contents[row]) << row;
    }
}

TEST_F(EncryptWindow, LeavingWithoutABatchChangesNothing)
{
    test::ArchiveBuilder(path, Password).save();
    open();
    const QByteArray before = test::ReadFile(path);
    // The number changes when the tree is loaded again, so an equal number at the end shows that
    // no reload took place.
    const quint64 generation = treeModel()->generation();
    const QString file = writeFile(source(QStringLiteral("f.txt")), "text");
    // Starts at a value neither dialog result uses here, so a script that was not run cannot pass
    // for a normal close.
    int result = -1;
    dialogs.fileListAnswers.push_back({file});
    // The start button opens the options from inside this script, and they take the rejecting
    // script queued next. The list form must survive that and is then closed with its own button.
    dialogs.dialogScripts.push_back([&](QDialog &dialog) {
        result = ScriptedDialogs::runShown(dialog, [](QDialog &shown) {
            auto &form = static_cast<TFmEncryptFile &>(shown);
            form.BtnStartEncryption->click();  // the options are cancelled
            EXPECT_TRUE(form.isVisible());
            form.BtnCancel->click();
        });
        return result;
    });
    dialogs.dialogScripts.push_back(RejectDialog());
    encryptMenu(0);
    // Leaving without a batch has a result of its own, apart from the Accepted and Rejected that
    // end a batch.
    EXPECT_EQ(result, TFmEncryptFile::Closed);
    EXPECT_EQ(test::ReadFile(path), before);
    EXPECT_EQ(treeModel()->generation(), generation) << "the tree was reloaded";
    // Both scripts were used, so the options dialog really did open.
    EXPECT_TRUE(dialogs.dialogScripts.empty());
}

// Acts on the window's thread once the archive has been given `bytes` bytes by the batch,
// while the batch waits there.
class AtArchiveBytes final : public FileCallHook {
public:
    AtArchiveBytes(const QString &archive, int64_t bytes, std::function<void()> action)
        : m_archive(QFile::encodeName(archive).toStdString()), m_bytes(bytes), m_action(std::move(action))
    {
        // Installed in the body, when all members are ready, because calls may come in at once.
        // The hook is one global slot that the destructor empties, so only one such object may
        // exist at a time.
        SetFileCallHook(this);
    }
    ~AtArchiveBytes() override { SetFileCallHook(nullptr); }

    // Returning 0 lets the call go ahead; an error number makes it fail, as FullDisk does below.
    int before(const FileCallInfo &call) override
    {
        // Only writes to the archive count. Reads, and calls on the source files, pass through
        // untouched.
        if (call.call != FileCall::Write || call.path != m_archive)
            return 0;
        // The total is raised before the write happens and includes it. The exchange is reached
        // only above the limit, and its first use returns false, so the action runs once however
        // many writes follow.
        if ((m_written += call.count) > m_bytes && !m_acted.exchange(true))
            QMetaObject::invokeMethod(qApp, m_action, Qt::BlockingQueuedConnection);
        return 0;
    }

private:
    std::string m_archive;
    int64_t m_bytes;
    std::function<void()> m_action;
    // Atomic because before() runs on the thread that writes, while the object is made and
    // destroyed on the window's.
    std::atomic<int64_t> m_written = 0;
    std::atomic<bool> m_acted = false;
};

// The same batch is interrupted at the same point twice, and only the answer differs. Yes must
// give back the old file and tree; no must lose nothing.
TEST_F(EncryptWindow, CancelAnsweredYesRollsBackAndReloadsTheTreeAnsweredNoLetsTheBatchFinish)
{
    {
        test::ArchiveBuilder builder(path, Password);
        builder.item(builder.root(), QStringLiteral("kept.txt"), ItemKind::Text, {QByteArray("kept")});
        builder.save();
    }
    // Each file has 3,145,728 bytes, so the limit used below is 3,145,728 + 1,572,864 = 4,718,592
    // bytes written, by which time the first file is finished and the second is not.
    const int size = 3 * 1048576;
    const QStringList files{writeFile(source(QStringLiteral("one.bin")), test::ContentOf(QStringLiteral("one"), size)),
                            writeFile(source(QStringLiteral("two.bin")), test::ContentOf(QStringLiteral("two"), size)),
                            writeFile(source(QStringLiteral("three.bin")), test::ContentOf(QStringLiteral("three"), size))};
    const QByteArray before = test::ReadFile(path);

    // Yes goes first because it leaves the file as it was, so the second round starts from the
    // same archive.
    for (const bool abort : {true, false}) {
        SCOPED_TRACE(abort);
        open();
        const quint64 generation = treeModel()->generation();
        EncryptRun run;
        QStringList duringBatch;
        // Half way through the second file.
        AtArchiveBytes hook(path, size + size / 2, [&] {
            // The window answers while the batch works: the first file's row is done.
            duringBatch = ColumnTexts(run.seen->ListView1, TFmEncryptFile::ColumnStatus);
            EXPECT_FALSE(run.seen->BtnStartEncryption->isEnabled());
            EXPECT_FALSE(run.seen->BtnAddFile->isEnabled());
            QTest::keyClick(run.seen, Qt::Key_Escape);  // does not leave during a batch
            EXPECT_TRUE(run.seen->isVisible());
            // The question is raised by this click, while the batch's thread is still held in its
            // write.
            run.seen->BtnCancel->click();
        });
        dialogs.fileListAnswers.push_back(files);
        dialogs.dialogScripts.push_back(run.script());
        dialogs.dialogScripts.push_back(AcceptOptions());
        dialogs.questionAnswers.push_back(abort);
        encryptMenu(0);

        EXPECT_EQ(duringBatch, (QStringList{QStringLiteral("成功"), QString(), QString()}));
        QStringList messages{QStringLiteral("正在加密文件，您确认要中止加密文件吗？")};
        if (abort) {
            EXPECT_EQ(run.result, QDialog::Rejected);
            // The row that read as a success during the batch is marked as undone; the rows that
            // were not finished stay empty.
            EXPECT_EQ(run.status, (QStringList{QStringLiteral("已撤销"), QString(), QString()}))
                << "the finished row went with the batch";
            messages << QStringLiteral("加密文件已中止，加密档案没有改变，已加密的1个文件也已撤销。");
            EXPECT_EQ(test::ReadFile(path), before);
            EXPECT_NE(treeModel()->generation(), generation) << "the tree was not reloaded";
            EXPECT_EQ(test::ChildNames(root()), QStringList{QStringLiteral("kept.txt")});
            EXPECT_EQ(window.browser()->selectedNode(), root());
            // The archive is still open after the reload, so closing it is still offered.
            EXPECT_TRUE(window.action(QStringLiteral("MnCloseEncryptedArchives"))->isEnabled());
        } else {
            messages << QStringLiteral("加密文件完成，其中加密成功3个，加密失败0个。");
            EXPECT_EQ(run.result, QDialog::Accepted);
            EXPECT_EQ(run.status, QStringList(3, QStringLiteral("成功")));
            EXPECT_EQ(test::ChildNames(root()), (QStringList{QStringLiteral("kept.txt"), QStringLiteral("one.bin"),
                                                       QStringLiteral("two.bin"), QStringLiteral("three.bin")}));
        }
        EXPECT_EQ(dialogs.takeMessageTexts(), messages);
        // Closes the archive so that the next round can open it afresh.
        window.MnCloseEncryptedArchivesClick();
    }
}

// Behind an open abort question the batch stops at its next report; a failed file's
// warning shown meanwhile does not let it go on, and a batch that ended meanwhile waits for
// the answer. Answered yes, nothing of the batch is kept, wherever the question came.
TEST_F(EncryptWindow, AbortAnsweredYesKeepsNothingWhateverTheBatchDidBehindTheQuestion)
{
    test::ArchiveBuilder(path, Password).save();
    // The first file imports and so writes to the archive, which sets off the question. The others
    // are noise and fail, which brings up warnings while the question is open.
    const QStringList files{writeFile(source(QStringLiteral("notes.txt")), "notes"),
                            writeFile(source(QStringLiteral("bad1.jpg")), test::ContentOf(QStringLiteral("noise"), 500)),
                            writeFile(source(QStringLiteral("bad2.jpg")), test::ContentOf(QStringLiteral("noise"), 500)),
                            writeFile(source(QStringLiteral("bad3.jpg")), test::ContentOf(QStringLiteral("noise"), 500))};
    const QByteArray before = test::ReadFile(path);
    open();

    EncryptRun run;
    // Asked once the batch has written, without holding it: the question comes while the
    // batch goes on.
    AtArchiveBytes hook(path, 0, [&] { QTimer::singleShot(0, qApp, [&] { run.seen->BtnCancel->click(); }); });
    // Holds the question open for 100 ms with events still running, which gives the batch time to
    // fail files or to reach its end behind it.
    dialogs.whileAsking = [] { QTest::qWait(100); };
    dialogs.fileListAnswers.push_back(files);
    dialogs.dialogScripts.push_back(run.script());
    dialogs.dialogScripts.push_back(AcceptOptions());
    dialogs.questionAnswers.push_back(true);
    encryptMenu(0);
    dialogs.whileAsking = nullptr;

    EXPECT_EQ(run.result, QDialog::Rejected);
    EXPECT_EQ(test::ReadFile(path), before);
    EXPECT_TRUE(test::ChildNames(root()).isEmpty());
    // How many warnings appear depends on timing, so the test looks for the question, for the
    // closing message at the end and for the absence of a success message, not for an exact list.
    const QStringList messages = dialogs.takeMessageTexts();
    EXPECT_TRUE(messages.contains(QStringLiteral("正在加密文件，您确认要中止加密文件吗？")));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("加密文件已中止，加密档案没有改变"))) << messages.last().toStdString();
    EXPECT_FALSE(run.status.contains(QStringLiteral("成功"))) << run.status.join(u',').toStdString();
    for (const QString &message : messages)
        EXPECT_FALSE(message.startsWith(QStringLiteral("加密文件完成"))) << message.toStdString();
}

// A photo and a video that import, and files the engines cannot read: each failure marks
// only its own row, with the message its kind has, and the batch goes on.
// An abort is looked at before each file too: files that fail before their first chunk
// (an unreadable photo) would otherwise go on being tried, and the batch would end as if
// nobody had aborted it.
TEST_F(EncryptWindow, AnAbortStopsTheRunBeforeTheNextFileWhateverThatFileIs)
{
    test::ArchiveBuilder(path, Password).save();
    open();
    const QStringList files{writeFile(source(QStringLiteral("notes.txt")), "notes"),
                            writeFile(source(QStringLiteral("bad1.jpg")), test::ContentOf(QStringLiteral("noise"), 500)),
                            writeFile(source(QStringLiteral("bad2.jpg")), test::ContentOf(QStringLiteral("noise"), 500))};
    const QByteArray before = test::ReadFile(path);

    // The flag is raised before the run (-1), after the good file (0) or after the first
    // unreadable one (1). In each case the run must end at the following row: for 1, rows 0 and 1
    // are done and endedRow is 2.
    for (const int abortAfterRow : {-1, 0, 1}) {
        SCOPED_TRACE(abortAfterRow);
        std::atomic<bool> abort = abortAfterRow < 0;
        QList<int> rowsDone;
        EncryptRunCallbacks callbacks;
        callbacks.cancel = &abort;
        callbacks.onProgress = [](int, int) {};
        callbacks.onFileDone = [&](int row, const ArchiveError &) {
            rowsDone << row;
            if (row == abortAfterRow)
                abort = true;
        };
        // RunEncrypt is called directly, without the dialog or its thread, so the flag changes
        // exactly between two files and timing plays no part.
        ImportBatch batch(treeModel()->tree(), MakeArchiveRef(path, Password), ImportSettings{});
        const EncryptRunResult result = RunEncrypt(batch, root(), files, callbacks);

        EXPECT_EQ(result.error.code, ArchiveErrorCode::Cancelled);
        EXPECT_EQ(result.endedRow, abortAfterRow + 1);
        QList<int> expectedDone;
        for (int row = 0; row <= abortAfterRow; ++row)
            expectedDone << row;
        EXPECT_EQ(rowsDone, expectedDone);
        // Failed files count as done too: with 1, one success and one failure make 2.
        EXPECT_EQ(result.succeeded + result.failed, abortAfterRow + 1);
        // The good file may already have been written, so each round is rolled back, and the next
        // starts from the same bytes.
        EXPECT_FALSE(batch.rollback());
        EXPECT_EQ(test::ReadFile(path), before);
    }
}

TEST_F(EncryptWindow, FilesThatCannotBeReadFailTheirOwnRowsOnly)
{
    test::ArchiveBuilder(path, Password).save();
    open();
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // Saving a picture does not create folders, and writeFile(), which does, is first called
    // further down.
    QDir().mkpath(source(QString()));
    ASSERT_TRUE(picture.save(source(QStringLiteral("photo.png"))));
    const QString fakeVideo = writeFile(source(QStringLiteral("fake.mp4")), test::ContentOf(QStringLiteral("noise"), 5000));
    const QString fakeAudio = writeFile(source(QStringLiteral("fake.mp3")), test::ContentOf(QStringLiteral("noise"), 5000));
    const QString fakePhoto = writeFile(source(QStringLiteral("fake.jpg")), test::ContentOf(QStringLiteral("noise"), 5000));
    const QString text = writeFile(source(QStringLiteral("notes.txt")), "notes");

    EncryptRun run;
    dialogs.fileListAnswers.push_back({source(QStringLiteral("photo.png")), fakeVideo, fakeAudio, fakePhoto, text});
    // Wraps the usual script, because the form must know the folder of the media pack before the
    // batch starts.
    dialogs.dialogScripts.push_back([&run](QDialog &dialog) {
        static_cast<TFmEncryptFile &>(dialog).setMediaPackFolder(QStringLiteral(ARKELO_MEDIA_PACK_DIR));
        return run.script()(dialog);
    });
    dialogs.dialogScripts.push_back(AcceptOptions([](TFmEncryptOptions &options) {
        // One photo in the list is enough to enable the size choices, even beside files of other
        // kinds.
        EXPECT_TRUE(options.GroupBoxImageOption->isEnabled());
        options.RBtnImage800x600->setChecked(true);
    }));
    encryptMenu(0);

    EXPECT_EQ(run.status, (QStringList{QStringLiteral("成功"), QStringLiteral("失败"), QStringLiteral("失败"),
                                       QStringLiteral("失败"), QStringLiteral("成功")}));
    // Three files fail but only two have a message of their own: the unreadable photo is marked in
    // its row and counted at the end.
    EXPECT_EQ(dialogs.takeMessageTexts(),
              (QStringList{QStringLiteral("获取视频文件信息失败，中止加密文件“%1”。").arg(fakeVideo),
                           QStringLiteral("获取音频文件信息失败，中止加密文件“%1”。").arg(fakeAudio),
                           QStringLiteral("加密文件完成，其中加密成功2个，加密失败3个。")}));
    EXPECT_EQ(test::ChildNames(root()), (QStringList{QStringLiteral("photo.png"), QStringLiteral("notes.txt")}));
    const TFileInfo &photo = child(root(), QStringLiteral("photo.png"))->info();
    // The picture lies within the chosen limit, so it must not be scaled up to it.
    EXPECT_EQ(QSize(photo.ImageWidth, photo.ImageHeight), QSize(400, 300));  // within 800 x 600: kept
    EXPECT_GT(photo.ThumbSize, 0);
}

TEST_F(EncryptWindow, AMissingMediaPackIsReportedForEachMediaFile)
{
    if (MediaPackLoaded())
        GTEST_SKIP() << "the pack stays loaded once loaded; CTest runs this test in a process of its own";
    test::ArchiveBuilder(path, Password).save();
    open();
    const QStringList files{writeFile(source(QStringLiteral("a.mp4")), "a"), writeFile(source(QStringLiteral("b.wav")), "b"),
                            writeFile(source(QStringLiteral("c.txt")), "c")};
    EncryptRun run;
    dialogs.fileListAnswers.push_back(files);
    dialogs.dialogScripts.push_back([&run, this](QDialog &dialog) {
        // Points into the temporary folder, where no such folder was made, so loading the pack has
        // to fail.
        static_cast<TFmEncryptFile &>(dialog).setMediaPackFolder(dir.filePath(QStringLiteral("LibAV")));
        return run.script()(dialog);
    });
    dialogs.dialogScripts.push_back(AcceptOptions());
    encryptMenu(0);

    // The text file does not need the pack and goes through, even after two failures.
    EXPECT_EQ(run.status, (QStringList{QStringLiteral("失败"), QStringLiteral("失败"), QStringLiteral("成功")}));
    EXPECT_EQ(dialogs.takeMessageTexts(),
              (QStringList{QStringLiteral("解码器读取应用程序库文件失败。"), QStringLiteral("解码器读取应用程序库文件失败。"),
                           QStringLiteral("加密文件完成，其中加密成功1个，加密失败2个。")}));
}

// Fails every write of item bytes to the archive, as a full disk would.
class FullDisk final : public FileCallHook {
public:
    explicit FullDisk(const QString &archive) : m_archive(QFile::encodeName(archive).toStdString()) { SetFileCallHook(this); }
    ~FullDisk() override { SetFileCallHook(nullptr); }
    // Gives the write an error number in place of 0. Writes before DataStartPosition still go
    // through, as do those to other files.
    int before(const FileCallInfo &call) override
    {
        return call.call == FileCall::Write && call.path == m_archive && call.offset >= DataStartPosition ? ENOSPC : 0;
    }

private:
    std::string m_archive;
};

// Two errors that concern the archive and not one source file: a disk without room, and a file
// changed behind the window's back. Neither may be counted as a failed row; the batch ends with
// one error message.
TEST_F(EncryptWindow, AnErrorBeyondOneFileEndsTheBatchWithItsReasonAndTheTreeIsReloaded)
{
    const QString file = writeFile(source(QStringLiteral("f.txt")), "text");
    for (const bool changedOnDisk : {false, true}) {
        SCOPED_TRACE(changedOnDisk);
        test::ArchiveBuilder(path, Password).save();
        open();
        // Optional so that only one round installs the hook, after the archive has been built and
        // opened. It is removed when the round ends.
        std::optional<FullDisk> fullDisk;
        if (changedOnDisk) {
            // Another program adds a folder after the window loaded the tree.
            ArchiveTree other;
            ASSERT_TRUE(LoadNodeTable(other, MakeArchiveRef(path, Password)).ok());
            TFileInfo record = NewFolderRecord();
            // The name is encoded into the record with the archive's keys before the node is
            // added, so the window can read it after its reload.
            ASSERT_TRUE(EncodeNodeName(QStringLiteral("other"), record, *KeysOfPassword(Password)).ok());
            other.addNode(other.root(), QStringLiteral("other"), record);
            ASSERT_TRUE(SaveNodeTable(other, path).ok());
        } else {
            fullDisk.emplace(path);
        }
        // Taken after the other program's change, so the comparison below also shows that the
        // batch did not overwrite it.
        const QByteArray before = test::ReadFile(path);

        EncryptRun run;
        dialogs.fileListAnswers.push_back({file});
        dialogs.dialogScripts.push_back(run.script());
        dialogs.dialogScripts.push_back(AcceptOptions());
        encryptMenu(0);

        EXPECT_EQ(run.result, QDialog::Rejected);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Error);
        // The changed file has a fixed text. For the full disk the message only has to contain the
        // system's own wording, which comes in the local encoding.
        if (changedOnDisk)
            EXPECT_EQ(dialogs.messages[0].text, ArchiveErrorReason({ArchiveErrorCode::ChangedOnDisk, {}}));
        else
            EXPECT_TRUE(dialogs.messages[0].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                << dialogs.messages[0].text.toStdString();
        dialogs.messages.clear();
        EXPECT_EQ(test::ReadFile(path), before);
        // The added folder appears in the window only if the tree was read again.
        EXPECT_EQ(test::ChildNames(root()), changedOnDisk ? QStringList{QStringLiteral("other")} : QStringList());
    }
}

// Paths are compared as whole strings with capitals first: "B.txt" comes before "a/...", and
// "a/y/x.mp3" before "a/z.txt" because y precedes z. The test needs a file system that keeps
// "b.txt" and "B.txt" apart.
TEST_F(EncryptWindow, DroppedFolderListsItsFilesAtAnyDepthInPathOrder)
{
    test::ArchiveBuilder(path, Password).save();
    open();
    const QString single = writeFile(source(QStringLiteral("single.txt")), "s");
    for (const char *name : {"drop/b.txt", "drop/a/z.txt", "drop/a/y/x.mp3", "drop/B.txt"})
        writeFile(source(QString::fromLatin1(name)), name);

    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(source(QStringLiteral("drop"))), QUrl::fromLocalFile(single)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Cleared first, so an accepted event can only be the window's doing.
    enter.ignore();
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());

    QStringList listed;
    dialogs.dialogScripts.push_back([&](QDialog &dialog) {
        listed = ColumnTexts(static_cast<TFmEncryptFile &>(dialog).ListView1, TFmEncryptFile::ColumnFileName);
        // Closes the form without starting a batch; only its list matters here.
        return TFmEncryptFile::Closed;
    });
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    // Runs whatever the drop has left in the event queue, so that the form has been shown before
    // its list is checked.
    QCoreApplication::processEvents();
    // The files of the folder come first, sorted among themselves, and the file dropped beside it
    // keeps its place after them.
    EXPECT_EQ(listed, (QStringList{source(QStringLiteral("drop/B.txt")), source(QStringLiteral("drop/a/y/x.mp3")),
                                   source(QStringLiteral("drop/a/z.txt")), source(QStringLiteral("drop/b.txt")), single}));
    EXPECT_TRUE(dialogs.dialogScripts.empty());

    // Without an open archive a drop is refused.
    window.MnCloseEncryptedArchivesClick();
    // A new event, since the first one already carries the answer given while the archive was
    // open.
    QDragEnterEvent closedEnter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    closedEnter.ignore();
    QCoreApplication::sendEvent(&window, &closedEnter);
    EXPECT_FALSE(closedEnter.isAccepted());
}

} // namespace
} // namespace arkelo
