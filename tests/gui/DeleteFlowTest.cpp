// Delete in the window: the confirmation names what goes, No keeps everything, Yes takes it
// out of the file and the views, closes the viewer that showed it and shows the unused bytes.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "core/archive/ItemTexts.h"
#include "core/archive/NodeTable.h"
#include "gui/browser/ItemListModel.h"
#include "gui/browser/ItemListView.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/viewers/UnitImage.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace arkelo {
namespace {

using test::ScriptedDialogs;

// Given both to the builder that writes the archive and to every call that opens or rereads it, so
// the two must stay the same.
const QString Password = QStringLiteral("pw");

// Each test gets a temporary archive of its own, already open in a shown window. Files are
// compared with a fresh read of the disk, and questions are answered from a queue the test fills
// beforehand.
class DeleteFlow : public ::testing::Test {
protected:
    // root: docs/{a.txt, red.png}, c.txt, blue.png
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("d.lkbx"));
        {
            // The inner block ends the builder before the window opens the same path.
            test::ArchiveBuilder b(path, Password);
            ArchiveNode *docs = b.folder(b.root(), QStringLiteral("docs"));
            b.item(docs, QStringLiteral("a.txt"), ItemKind::Text, {QByteArray("hello")});
            b.item(docs, QStringLiteral("red.png"), ItemKind::Photo, {test::PngBytes(test::SolidImage(30, 20, Qt::red)), 30, 20});
            b.item(b.root(), QStringLiteral("c.txt"), ItemKind::Text, {QByteArray(2000, 'c')});
            b.item(b.root(), QStringLiteral("blue.png"), ItemKind::Photo,
                   {test::PngBytes(test::SolidImage(20, 30, Qt::blue)), 20, 30});
            b.save();
        }
        window.setViewers(&image, nullptr);
        window.show();
        test::OpenArchiveIn(window, dialogs, path, Password);
        ASSERT_TRUE(window.browser()->archiveOpen());
        // Drops whatever opening the archive reported, so a test can count its own messages from
        // zero.
        dialogs.takeMessageTexts();
    }

    ArchiveNode *root() const { return window.browser()->treeModel()->tree().root(); }

    // Looks at direct children only and gives null when none has the name. The viewer test relies
    // on that null to show that an item is gone.
    ArchiveNode *child(ArchiveNode *parent, const QString &name) const
    {
        for (int row = 0; row < parent->childCount(); ++row)
            if (parent->child(row)->name() == name)
                return parent->child(row);
        return nullptr;
    }

    // The list shows `folder` with the rows of `names` selected, and has the focus.
    void selectInList(ArchiveNode *folder, const QStringList &names)
    {
        // The folder is selected first because the list then holds its rows. Names without a row
        // in it are passed over silently, and an empty list of names selects nothing.
        window.browser()->selectNode(folder);
        window.browser()->listView()->currentView()->setFocus();
        ItemListModel *list = window.browser()->listModel();
        for (int row = 0; row < list->rowCount(); ++row)
            if (names.contains(list->nodeAt(row)->name()))
                window.browser()->listView()->selectionModel()->select(list->index(row, 0), QItemSelectionModel::Select
                                                                                                 | QItemSelectionModel::Rows);
        // Refreshed by hand once selection and focus are set, so that the enabled state a test
        // reads belongs to them.
        window.UpdateCommandStates();
    }

    void selectInTree(ArchiveNode *node)
    {
        window.browser()->selectNode(node);
        window.browser()->treeView()->setFocus();
        window.UpdateCommandStates();
    }

    // Reads the archive again into a tree of its own, so the names come from the file and not from
    // the window's memory. In pre-order the root comes first, hence "d.lkbx" at the head of the
    // expected lists.
    QStringList namesOnDisk() const
    {
        ArchiveTree tree;
        EXPECT_TRUE(LoadNodeTable(tree, MakeArchiveRef(path, Password)).ok());
        QStringList names;
        for (const ArchiveNode *node : tree.preOrder())
            names << node->name();
        return names;
    }

    QString unusedShown() const { return window.findChild<QLabel *>(QStringLiteral("StatusUnused"))->text(); }

    test::QuietSettings quiet;  // before the window, which reads them
    // Members are destroyed in reverse order: the window goes before the scripted dialogs and
    // before the folder that holds its archive.
    QTemporaryDir dir;
    QString path;
    ScriptedDialogs dialogs;
    TFmMain window;
    TFmImage image;
};

TEST_F(DeleteFlow, TheConfirmationNamesWhatGoesAndNoKeepsEverything)
{
    // The selections are functions so that nodes are looked up after the reload in the loop, not
    // while the table is built. Sizes are sums of the contents: docs holds the 5 bytes of "hello"
    // and the red picture, and c.txt adds 2000.
    const struct {
        const char *what;
        std::function<void()> select;
        QString count;  // the sentence's figures
        QStringList left;
        QStringList listed;  // the list afterwards, showing the tree's selection
    } cases[] = {
        {"a folder from the tree", [&] { selectInTree(child(root(), QStringLiteral("docs"))); },
         QStringLiteral("选中的 1 个项目吗？\n\n其中共有 2 个文件，大小 %1。").arg(SizeText(5 + test::PngBytes(test::SolidImage(30, 20, Qt::red)).size())),
         {QStringLiteral("d.lkbx"), QStringLiteral("c.txt"), QStringLiteral("blue.png")},
         {QStringLiteral("c.txt"), QStringLiteral("blue.png")}},
        {"rows of the list, an item inside a folder counted once",
         [&] { selectInList(root(), {QStringLiteral("docs"), QStringLiteral("c.txt")}); },
         QStringLiteral("选中的 2 个项目吗？\n\n其中共有 3 个文件，大小 %1。")
             .arg(SizeText(5 + 2000 + test::PngBytes(test::SolidImage(30, 20, Qt::red)).size())),
         {QStringLiteral("d.lkbx"), QStringLiteral("blue.png")}, {QStringLiteral("blue.png")}},
    };
    // Written back before each case, so the second one does not start from what the first deleted.
    const QByteArray original = test::ReadFile(path);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The file object ends with this block, which flushes and closes it before the reload
            // reads the path.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(original);
        }
        window.commands().ReloadArchive();
        // The starting point for the last checks: unused space is zero here, so a different figure
        // later comes from the delete.
        EXPECT_EQ(unusedShown(), QStringLiteral("未使用空间: 0 KB"));
        c.select();
        ASSERT_TRUE(window.action(QStringLiteral("MnDelete"))->isEnabled());
        ASSERT_TRUE(window.action(QStringLiteral("MnDelete1"))->isEnabled());

        // No is answered through one action and Yes through the other, so each of the two is
        // triggered once in every case.
        dialogs.questionAnswers.push_back(false);
        window.action(QStringLiteral("MnDelete"))->trigger();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Question);
        EXPECT_TRUE(dialogs.messages[0].text.contains(c.count)) << dialogs.messages[0].text.toStdString();
        // Cleared so that the count after the second trigger covers that question alone.
        dialogs.messages.clear();
        EXPECT_EQ(test::ReadFile(path), original);
        EXPECT_EQ(root()->childCount(), 3);

        dialogs.questionAnswers.push_back(true);
        window.action(QStringLiteral("MnDelete1"))->trigger();
        EXPECT_EQ(dialogs.takeMessageTexts().size(), 1);
        EXPECT_EQ(namesOnDisk(), c.left);
        // mid(1) drops the root's own name: {"d.lkbx", "blue.png"} becomes {"blue.png"}, the
        // children expected in the window.
        EXPECT_EQ(test::ChildNames(root()), c.left.mid(1));
        // In the first case the selected folder itself is gone, and the selection must have moved
        // to the root.
        EXPECT_EQ(window.browser()->selectedNode(), root());
        QStringList listed;
        for (int row = 0; row < window.browser()->listModel()->rowCount(); ++row)
            listed << window.browser()->listModel()->nodeAt(row)->name();
        EXPECT_EQ(listed, c.listed);
        // The exact figure is left open; the text has to differ from zero and keep its caption.
        EXPECT_NE(unusedShown(), QStringLiteral("未使用空间: 0 KB"));
        EXPECT_TRUE(unusedShown().startsWith(QStringLiteral("未使用空间: "))) << unusedShown().toStdString();
    }
}

TEST_F(DeleteFlow, TheDeleteKeyAsksInTheTreeAndInTheList)
{
    const struct {
        const char *where;
        std::function<void()> select;
        std::function<QWidget *()> view;
    } cases[] = {
        {"tree", [&] { selectInTree(child(root(), QStringLiteral("docs"))); }, [&] { return window.browser()->treeView(); }},
        {"list", [&] { selectInList(root(), {QStringLiteral("c.txt")}); },
         [&] { return window.browser()->listView()->currentView(); }},
    };
    // Keyboard focus only takes effect in an active window, so the key would not reach the view
    // without this.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        c.select();
        // Answering no keeps the archive whole for the next case; the child count after the loop
        // confirms it.
        dialogs.questionAnswers.push_back(false);
        QTest::keyClick(c.view(), Qt::Key_Delete);
        // Exactly one question: a key press handled twice would show up as two.
        EXPECT_EQ(dialogs.messages.size(), 1u);
        dialogs.messages.clear();
    }
    EXPECT_EQ(root()->childCount(), 3);
}

TEST_F(DeleteFlow, TheRootOrNoRowOffersNoDelete)
{
    selectInTree(root());
    EXPECT_FALSE(window.action(QStringLiteral("MnDelete"))->isEnabled());
    selectInList(root(), {});
    EXPECT_FALSE(window.action(QStringLiteral("MnDelete"))->isEnabled()) << "no row selected";
    selectInList(root(), {QStringLiteral("c.txt")});
    EXPECT_TRUE(window.action(QStringLiteral("MnDelete"))->isEnabled());

    // The command itself asks nothing when there is nothing it may delete.
    selectInTree(root());
    // Called directly, since a disabled action could not be triggered. No answer is queued because
    // no question may come.
    window.commands().MnDeleteClick();
    EXPECT_TRUE(dialogs.messages.empty());
}

// The viewer closes when what it shows goes, and stays when something else goes.
TEST_F(DeleteFlow, TheViewerOfADeletedPhotoCloses)
{
    // The order matters: the photo must survive the first case to be shown again in the second.
    const struct {
        const char *what;
        QString deleted;  // in the list of docs
        bool viewerStays;
    } cases[] = {
        {"another item", QStringLiteral("a.txt"), true},
        {"the photo shown", QStringLiteral("red.png"), false},
    };
    // Looked up once and used after each delete, so the folder's node has to outlive the removal
    // of its children.
    ArchiveNode *docs = child(root(), QStringLiteral("docs"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        window.browser()->viewRequested(window.browser()->handleOf(child(docs, QStringLiteral("red.png"))));
        ASSERT_TRUE(image.isVisible());
        selectInList(docs, {c.deleted});
        dialogs.questionAnswers.push_back(true);
        window.commands().MnDeleteClick();
        EXPECT_EQ(child(docs, c.deleted), nullptr);
        EXPECT_EQ(image.isVisible(), c.viewerStays);
        // Being hidden is not enough: the viewer must also let go of the node that was deleted.
        EXPECT_EQ(image.node() != nullptr, c.viewerStays);
    }
}

} // namespace
} // namespace arkelo
