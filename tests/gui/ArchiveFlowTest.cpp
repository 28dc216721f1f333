// Create, open, new folder, rename and close, driven through the dialogs as a person would.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "core/archive/ArchiveJournal.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "gui/archive/NameDialog.h"
#include "gui/browser/ItemListModel.h"
#include "gui/browser/ItemListView.h"
#include "gui/session/NodeTreeModel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::LoginWith;
using test::NameWith;
using test::ScriptedDialogs;

// Joins the four status panels with bars, so that one comparison covers them all; four empty
// panels give "|||".
QString statusTexts(TFmMain &window)
{
    QStringList texts;
    for (int i = 0; i < 4; ++i)
        texts << window.statusPanel(i)->text();
    return texts.join(u'|');
}

// Loads the archive into a tree of its own, so the names are those the file holds and not those
// the window shows. Pre-order puts the root first and each folder before its children, which the
// expected lists must follow.
QStringList namesOnDisk(const QString &path, const QString &password)
{
    ArchiveTree tree;
    EXPECT_TRUE(LoadNodeTable(tree, MakeArchiveRef(path, password)).ok());
    QStringList names;
    for (const ArchiveNode *node : tree.preOrder())
        names << node->name();
    return names;
}

// Another program adds a folder to the archive behind the window's back.
void AddFolderAsAnotherProgram(const QString &path, const QString &name)
{
    // A tree of its own stands for the other program: the window's tree knows nothing of the new
    // folder. The password is fixed, so the archive must have been made with "pw". A failed ASSERT
    // leaves only this helper, not the test that called it.
    ArchiveTree other;
    ASSERT_TRUE(LoadNodeTable(other, MakeArchiveRef(path, QStringLiteral("pw"))).ok());
    TFileInfo record = NewFolderRecord();
    ASSERT_TRUE(EncodeNodeName(name, record, *KeysOfPassword(QStringLiteral("pw"))).ok());
    other.addNode(other.root(), name, record);
    ASSERT_TRUE(SaveNodeTable(other, path).ok());
}

// Gives each test a shown window, a temporary directory and scripted dialogs. Members are
// destroyed in reverse order, so the window goes first, while the dialogs' scripts, the directory
// and the settings still exist.
class ArchiveFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the path is set here; the tests create the file themselves, through the dialog or
        // the builder.
        path = dir.filePath(QStringLiteral("photos.lkbx"));
        window.show();
    }

    test::QuietSettings quiet;  // before the window, which reads them
    QTemporaryDir dir;
    QString path;
    ScriptedDialogs dialogs;
    TFmMain window;
};

TEST_F(ArchiveFlow, CreateChecksPasswordsInOrderThenOpensTheNewArchive)
{
    // Answers and scripts are queued before the action is triggered, because the dialogs open and
    // close inside that call.
    dialogs.fileAnswers.push_back(path);
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("LEditPassword"));
        auto *confirm = dialog.findChild<QLineEdit *>(QStringLiteral("LEditConfirmPassword"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"));
        EXPECT_EQ(password->maxLength(), 16);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        dialog.findChild<QCheckBox *>(QStringLiteral("CheckBoxShowPswd"))->click();
        EXPECT_EQ(confirm->echoMode(), QLineEdit::Normal);
        // Four presses of OK follow. Both fields empty gives the first message, a password without
        // its confirmation the second, "Secret" against "secret" the third, and the matching pair
        // creates the archive.
        ok->click();
        password->setText(QStringLiteral("Secret"));
        ok->click();
        confirm->setText(QStringLiteral("secret"));
        ok->click();
        EXPECT_TRUE(password->text().isEmpty()) << "a mismatch clears both fields";
        EXPECT_TRUE(confirm->text().isEmpty());
        password->setText(QStringLiteral("Secret"));
        confirm->setText(QStringLiteral("Secret"));
        ok->click();
        // The last OK accepted the dialog, and its result is passed on as the way the dialog
        // ended.
        return dialog.result();
    });
    window.action(QStringLiteral("MnCreateEncryptedArchives"))->trigger();

    // Three refusals and the notice that the archive was created, in this order.
    ASSERT_EQ(dialogs.messages.size(), 4u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("密码不能为空，请输入一个密码。"));
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("确认密码不能为空，请输入确认密码。"));
    EXPECT_EQ(dialogs.messages[2].text, QStringLiteral("密码和确认密码不一致，请重新输入密码。"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(dialogs.messages[size_t(i)].caption, MsgCaption::Info);
        EXPECT_EQ(dialogs.messages[size_t(i)].icon, MsgIcon::Warning);
    }
    EXPECT_EQ(dialogs.messages[3].text,
              QStringLiteral("加密档案创建完成，请务必牢记您的密码，一旦忘记密码，我们也无法为您取回。\r\n\r\n加密档案文件名: ") + path);
    EXPECT_EQ(dialogs.messages[3].icon, MsgIcon::Information);
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, QStringLiteral("保存到"));
    EXPECT_EQ(dialogs.fileRequests[0].defaultSuffix, QStringLiteral("lkbx"));
    EXPECT_EQ(dialogs.fileRequests[0].fileName, QStringLiteral("新建加密档案.lkbx"));
    EXPECT_TRUE(QFileInfo(dialogs.fileRequests[0].directory).isDir())
        << "a folder that is not there would be offered as the name: " << dialogs.fileRequests[0].directory.toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("photos.lkbx - Arkelo"));

    // A new archive has this size before it holds any item: 272 bytes stand in front of the root's
    // record, and the remaining 13600000 come to 680 for each of the 20000 nodes an archive may
    // have.
    EXPECT_EQ(QFileInfo(path).size(), 13600272);
    EXPECT_TRUE(window.browser()->archiveOpen());
    // The new archive is opened straight away with its root selected, and the root bears the
    // file's name.
    ASSERT_NE(window.browser()->selectedNode(), nullptr);
    EXPECT_EQ(window.browser()->selectedNode()->name(), QStringLiteral("photos.lkbx"));
    EXPECT_EQ(statusTexts(window), QStringLiteral("文件夹，共有0个项目|0 KB||"));
    EXPECT_TRUE(window.action(QStringLiteral("MnCloseEncryptedArchives"))->isEnabled());
    EXPECT_TRUE(window.action(QStringLiteral("MnNewFolder"))->isEnabled());
}

TEST_F(ArchiveFlow, CreateFailureKeepsTheDialogOpen)
{
    // The folders in this path do not exist, so the archive cannot be created there.
    dialogs.fileAnswers.push_back(dir.filePath(QStringLiteral("missing/folder/x.lkbx")));
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>(QStringLiteral("LEditPassword"))->setText(QStringLiteral("pw"));
        dialog.findChild<QLineEdit *>(QStringLiteral("LEditConfirmPassword"))->setText(QStringLiteral("pw"));
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        // Rejected is also what a dialog reports before it is closed, so this shows that OK did
        // not accept it.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    window.action(QStringLiteral("MnCreateEncryptedArchives"))->trigger();
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{QStringLiteral("创建加密档案失败，请重新设置加密档案文件名。")});
    EXPECT_FALSE(window.browser()->archiveOpen());
}

TEST_F(ArchiveFlow, CreateNeverCutsThePath)
{
    // Over 255 characters: once in folders the file system takes, once in a file name it
    // refuses. Neither may end up created at a shortened path.
    const QString deep = dir.filePath(QString(100, u'd') + u'/' + QString(100, u'e') + u'/' + QString(60, u'f'));
    // The folder names add up to 262 characters with their separators, but none is longer than
    // 100, so the file system takes them.
    ASSERT_TRUE(QDir().mkpath(deep));
    const struct {
        QString path;
        bool created;
    } cases[] = {
        {deep + QStringLiteral("/archive.lkbx"), true},
        {dir.filePath(QString(300, u'n') + QStringLiteral(".lkbx")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.size());
        // Guards the cases themselves: a shorter path would pass without testing the length.
        ASSERT_GT(c.path.size(), 255);
        dialogs.fileAnswers.push_back(c.path);
        // The case may be captured by reference, as the script runs within trigger() in the same
        // round of the loop.
        dialogs.dialogScripts.push_back([&c](QDialog &dialog) {
            // The field must show the whole path; a length limit on it would already cut the text
            // here.
            EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("LEditFilename"))->text(), c.path);
            dialog.findChild<QLineEdit *>(QStringLiteral("LEditPassword"))->setText(QStringLiteral("pw"));
            dialog.findChild<QLineEdit *>(QStringLiteral("LEditConfirmPassword"))->setText(QStringLiteral("pw"));
            dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
            return dialog.result();
        });
        window.action(QStringLiteral("MnCreateEncryptedArchives"))->trigger();
        const QStringList messages = dialogs.takeMessageTexts();
        ASSERT_EQ(messages.size(), 1);
        if (c.created) {
            // The success message ends with the path, so a shortened one would show in it.
            EXPECT_TRUE(messages[0].endsWith(u": " + c.path));
            EXPECT_TRUE(QFileInfo(c.path).isFile());
            EXPECT_EQ(window.browser()->archive().fileName, c.path);
        } else {
            EXPECT_EQ(messages[0], QStringLiteral("创建加密档案失败，请重新设置加密档案文件名。"));
        }
        // Closes the archive the first case opened, so that the second starts with nothing open.
        window.MnCloseEncryptedArchivesClick();
    }
    // Lists the files in all folders below the temporary one, since a file made at a cut path
    // could lie in any of them. The one archive that was meant to be created must be the only
    // file.
    QStringList made;
    QDirIterator files(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        made << files.next();
    EXPECT_EQ(made, QStringList{cases[0].path});
}

TEST_F(ArchiveFlow, OpenRefusesEmptyAndWrongPasswordsUntilTheRightOne)
{
    { test::ArchiveBuilder(path, QStringLiteral("Secret")).save(); }
    dialogs.fileAnswers.push_back(path);
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("EditPassword"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"));
        // OK with the field still empty gives the first of the four expected messages.
        ok->click();
        // Two that differ in letter case alone and one that lacks the last letter: neither a
        // comparison that ignores case nor one of just the beginning would refuse all three.
        for (const char *wrong : {"secret", "SECRET", "Secre"}) {
            password->setText(QString::fromLatin1(wrong));
            ok->click();
            EXPECT_EQ(dialog.result(), QDialog::Rejected) << wrong;
        }
        // Being selected, the wrong password is replaced as soon as the person types again.
        EXPECT_EQ(password->selectedText(), QStringLiteral("Secre")) << "the wrong password is selected";
        password->setText(QStringLiteral("Secret"));
        ok->click();
        return dialog.result();
    });
    window.action(QStringLiteral("MnOpenEncryptedArchives"))->trigger();

    const QString wrong = QStringLiteral("加密档案密码错误，请重新输入。");
    EXPECT_EQ(dialogs.takeMessageTexts(), (QStringList{QStringLiteral("请输入加密档案密码。"), wrong, wrong, wrong}));
    EXPECT_TRUE(window.browser()->archiveOpen());
    // The one node is the root, as the builder added nothing to the archive.
    EXPECT_EQ(window.browser()->treeModel()->tree().nodeCount(), 1);
    EXPECT_TRUE(window.browser()->treeView()->isExpanded(window.browser()->treeModel()->index(0, 0)));
}

// Both password dialogs state the 16-character limit beside their fields, and a password
// typed or pasted past it is refused with a message and the field emptied, never cut.
TEST_F(ArchiveFlow, PasswordsPastTheLimitAreRefusedNeverCut)
{
    { test::ArchiveBuilder(path, QStringLiteral("Secret")).save(); }
    // 17 characters, just one more than the limit.
    const QString tooLong = QStringLiteral("seventeen-chars-x");
    const struct {
        const char *action;
        const char *field;
    } dialogsWithPasswords[] = {
        {"MnCreateEncryptedArchives", "LEditPassword"},
        {"MnCreateEncryptedArchives", "LEditConfirmPassword"},
        {"MnOpenEncryptedArchives", "EditPassword"},
    };
    for (const auto &d : dialogsWithPasswords) {
        SCOPED_TRACE(d.field);
        dialogs.fileAnswers.push_back(path);
        bool stated = false;
        QString left;
        // The script writes its findings into the locals of this round, which are checked once the
        // dialog is gone.
        dialogs.dialogScripts.push_back([&](QDialog &dialog) {
            for (const QLabel *label : dialog.findChildren<QLabel *>())
                stated = stated || label->text().contains(QStringLiteral("最多16个字符"));
            auto *field = dialog.findChild<QLineEdit *>(QLatin1String(d.field));
            field->setFocus();
            field->insert(tooLong);  // as a paste is inserted
            // Lets work that was put off to the event loop run before the field is read.
            QCoreApplication::processEvents();
            left = field->text();
            // The dialog is cancelled, so the message checked below comes from the field and not
            // from OK.
            return int(QDialog::Rejected);
        });
        window.action(QLatin1String(d.action))->trigger();
        EXPECT_TRUE(stated);
        EXPECT_EQ(left, QString());
        EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{QStringLiteral("密码最多16个字符，输入的密码过长，请重新输入。")});
    }
}

TEST_F(ArchiveFlow, CancelledSecondOpenLeavesTheFirstOpen)
{
    { test::ArchiveBuilder(path, QStringLiteral("pw")).save(); }
    // A second archive with the same password, so that nothing but the cancelled dialog keeps it
    // from opening.
    const QString other = dir.filePath(QStringLiteral("other.lkbx"));
    { test::ArchiveBuilder(other, QStringLiteral("pw")).save(); }
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    dialogs.fileAnswers.push_back(other);
    dialogs.dialogScripts.push_back([](QDialog &) { return int(QDialog::Rejected); });
    window.action(QStringLiteral("MnOpenEncryptedArchives"))->trigger();
    // The first archive must still be there with its selection: it may not be closed before the
    // second has a password.
    EXPECT_EQ(window.browser()->archive().fileName, path);
    EXPECT_EQ(window.browser()->selectedNode()->name(), QStringLiteral("photos.lkbx"));
}

TEST_F(ArchiveFlow, DamagedTableFailsToOpenAndLeavesNothingOpen)
{
    { test::ArchiveBuilder(path, QStringLiteral("pw")).save(); }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(272 + 92);  // the root's TextLen
    // Read as a little-endian number the two bytes are 32767, a length no name in the record can
    // have. The password is still right, so the failure comes from the table.
    file.write(QByteArray("\xFF\x7F", 2));
    file.close();
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{QStringLiteral("打开加密档案失败。")});
    EXPECT_EQ(dialogs.messages.size(), 0u);
    EXPECT_FALSE(window.browser()->archiveOpen());
    // No half-loaded tree may remain: the model has not even a root row.
    EXPECT_EQ(window.browser()->treeModel()->rowCount(), 0);
    EXPECT_FALSE(window.action(QStringLiteral("MnCloseEncryptedArchives"))->isEnabled());
}

TEST_F(ArchiveFlow, NewFolderRulesAndWriteBack)
{
    {
        test::ArchiveBuilder builder(path, QStringLiteral("pw"));
        // An item rather than a folder, so that the test can create a folder while an item is
        // selected.
        builder.item(builder.root(), QStringLiteral("a.txt"), ItemKind::Text, {QByteArray("hello")});
        builder.save();
    }
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    ArchiveNode *root = window.browser()->selectedNode();
    ASSERT_NE(root, nullptr);

    // With the item selected the folder lands in the item's folder, after its children.
    window.browser()->selectNode(root->child(0));
    // NameWith gives the script that enters this name and accepts the dialog.
    dialogs.dialogScripts.push_back(NameWith(QStringLiteral("Photos")));
    window.action(QStringLiteral("MnNewFolder"))->trigger();
    EXPECT_EQ(test::ChildNames(root), (QStringList{QStringLiteral("a.txt"), QStringLiteral("Photos")}));
    // The new folder becomes the selection, which is why the status panel then describes an empty
    // folder.
    EXPECT_EQ(window.browser()->selectedNode(), root->child(1));
    EXPECT_EQ(window.statusPanel(0)->text(), QStringLiteral("文件夹，共有0个项目"));

    // A taken name (letter case aside) is refused and the dialog stays; a new one is taken.
    window.browser()->selectNode(root);
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("LEditName"));
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"));
        // Differs from the existing "Photos" in letter case alone and must still count as taken.
        edit->setText(QStringLiteral("photos"));
        ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        // The refused name stays in the field and is selected, ready to be typed over.
        EXPECT_EQ(edit->selectedText(), QStringLiteral("photos"));
        // setText passes by the handling of single keys, so the character is found when OK is
        // pressed.
        edit->setText(QStringLiteral("a:b"));  // pasted, not typed
        ok->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        edit->setText(QStringLiteral("Photos2"));
        ok->click();
        return dialog.result();
    });
    window.action(QStringLiteral("MnNewFolder"))->trigger();
    EXPECT_EQ(dialogs.takeMessageTexts(), (QStringList{QStringLiteral("这个名字已经存在，请重新输入一个新文件夹名。"),
                                                       TNameDialog::forbiddenCharsMessage()}));
    EXPECT_EQ(test::ChildNames(root).last(), QStringLiteral("Photos2"));

    // A cancelled dialog changes nothing.
    dialogs.dialogScripts.push_back([](QDialog &) { return int(QDialog::Rejected); });
    window.action(QStringLiteral("MnNewFolder"))->trigger();
    // a.txt, Photos and Photos2: the cancelled folder is not among them.
    EXPECT_EQ(root->childCount(), 3);

    // Nothing was saved or closed in between, so each new folder must have been written as it was
    // made.
    EXPECT_EQ(namesOnDisk(path, QStringLiteral("pw")),
              (QStringList{QStringLiteral("photos.lkbx"), QStringLiteral("a.txt"), QStringLiteral("Photos"), QStringLiteral("Photos2")}));
}

TEST_F(ArchiveFlow, FailedTableWriteIsAnErrorNamingTheFileAndTheReason)
{
    // The two changes are kept as functions, because they have to run after the archive was opened
    // and its file removed.
    const std::function<void()> changes[] = {
        [&] {
            dialogs.dialogScripts.push_back(NameWith(QStringLiteral("new")));
            window.commands().MnNewFolderClick();
        },
        [&] {
            window.browser()->selectNode(window.browser()->treeModel()->tree().root()->child(0));
            // Renaming acts on the view that has the focus, so the tree needs it before the
            // command is called.
            window.browser()->treeView()->setFocus();
            dialogs.dialogScripts.push_back(NameWith(QStringLiteral("renamed")));
            window.commands().MnRenameClick();
        },
    };
    for (const auto &change : changes) {
        {
            // Each round needs a new archive, as the one before lost its file.
            test::ArchiveBuilder builder(path, QStringLiteral("pw"));
            builder.folder(builder.root(), QStringLiteral("docs"));
            builder.save();
        }
        test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
        // The archive goes away while open, as on a removed disk.
        ASSERT_TRUE(QFile::remove(path));
        // The same save is tried here first to learn the reason, so the test does not depend on
        // the system's wording of the error.
        const QString reason = SaveNodeTable(window.browser()->treeModel()->tree(), path).message;
        ASSERT_FALSE(reason.isEmpty());
        const QString expected = QStringLiteral("保存加密档案的文件列表失败。\n\n加密档案文件名: ") + path
                                 + QStringLiteral("\n原因: ") + reason
                                 + QStringLiteral("\n\n这次的修改没有保存，加密档案也无法重新读取，已经关闭。");

        // The file cannot be read again either, so the window has nothing to go back to and must
        // close the archive.
        change();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].caption, MsgCaption::Program);
        EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Error);
        EXPECT_EQ(dialogs.messages[0].text, expected);
        // Emptied so that the next round again counts exactly one message.
        dialogs.messages.clear();
        // Nothing the file does not hold stays on show.
        EXPECT_FALSE(window.browser()->archiveOpen());
        // The unsaved folder or name must not linger in the tree, so even the root is gone.
        EXPECT_EQ(window.browser()->treeModel()->tree().root(), nullptr);
    }
}

TEST_F(ArchiveFlow, UnusableNamesAreRefusedInBothDialogs)
{
    {
        test::ArchiveBuilder builder(path, QStringLiteral("pw"));
        builder.item(builder.root(), QStringLiteral("a.txt"), ItemKind::Text, {QByteArray("hello")});
        builder.save();
    }
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    ArchiveNode *root = window.browser()->selectedNode();
    // An empty name, the two names that stand for directories, and one with a control character.
    const QStringList unusable{QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a\x01b")};
    const auto tryEach = [&](const QString &lastName) {
        // The name is captured by value, because the parameter refers to a temporary that is gone
        // by the time the script runs. The list is captured by reference and outlives the script.
        return [&, lastName](QDialog &dialog) {
            auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("LEditName"));
            for (const QString &name : unusable) {
                edit->setText(name);
                dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
                // A refused name must leave the dialog open, or the names after it would not be
                // tried.
                EXPECT_EQ(dialog.result(), QDialog::Rejected) << name.toStdString();
            }
            edit->setText(lastName);
            return int(QDialog::Rejected);
        };
    };
    dialogs.dialogScripts.push_back(tryEach(QString()));
    window.action(QStringLiteral("MnNewFolder"))->trigger();
    // One message for each of the four names; the text names the field, so the two dialogs differ
    // in it.
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList(4, TNameDialog::UnusableNameMessage(QStringLiteral("新文件夹名"))));

    window.browser()->selectNode(root->child(0));
    // Gives the tree the focus, so that the rename is about the item selected there.
    window.browser()->treeView()->setFocus();
    dialogs.dialogScripts.push_back(tryEach(QString()));
    window.commands().MnRenameClick();
    // The extension rule would refuse some of them too; the unusable name is told first.
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList(4, TNameDialog::UnusableNameMessage(QStringLiteral("新文件名"))));
    // Neither dialog was accepted, so the one item keeps its name and no folder was added.
    EXPECT_EQ(test::ChildNames(root), QStringList{QStringLiteral("a.txt")});
}

TEST_F(ArchiveFlow, AChangeByAnotherProgramIsNeverOverwritten)
{
    { test::ArchiveBuilder(path, QStringLiteral("pw")).save(); }
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    // Must come after the archive was opened: the window now holds a table older than the file's.
    AddFolderAsAnotherProgram(path, QStringLiteral("theirs"));
    dialogs.dialogScripts.push_back(NameWith(QStringLiteral("mine")));
    window.commands().MnNewFolderClick();
    // One error covers both parts: that the change was not saved and that the archive was loaded
    // again.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Error);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("被其他程序修改过，这次的修改没有保存"))) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("重新载入"))) << dialogs.messages[0].text.toStdString();
    // Writing the window's older table would have removed "theirs", and a merge would show "mine"
    // as well.
    EXPECT_EQ(namesOnDisk(path, QStringLiteral("pw")), (QStringList{QStringLiteral("photos.lkbx"), QStringLiteral("theirs")}));
}

// A change the file refused leaves the window showing the file: the refused folder or name
// is gone, what another program added is there, and the message says the tree was reloaded.
TEST_F(ArchiveFlow, ARefusedChangeLeavesTheWindowShowingTheFile)
{
    // Both cases end with the same two folders: "mine" was refused in the first, and "docs" kept
    // its name in the second.
    const struct {
        const char *change;
        std::function<void()> make;
        QStringList shown;  // the root's children afterwards
    } cases[] = {
        {"new folder",
         [&] {
             dialogs.dialogScripts.push_back(NameWith(QStringLiteral("mine")));
             window.commands().MnNewFolderClick();
         },
         {QStringLiteral("docs"), QStringLiteral("theirs")}},
        {"rename",
         [&] {
             // The node is looked up when the function runs, since each case opens the archive
             // anew with a new tree.
             window.browser()->selectNode(window.browser()->treeModel()->tree().root()->child(0));
             window.browser()->treeView()->setFocus();
             dialogs.dialogScripts.push_back(NameWith(QStringLiteral("papers")));
             window.commands().MnRenameClick();
         },
         {QStringLiteral("docs"), QStringLiteral("theirs")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        {
            // Starts the case with "docs" alone; what the other program adds has to come after the
            // window has loaded it.
            test::ArchiveBuilder builder(path, QStringLiteral("pw"));
            builder.folder(builder.root(), QStringLiteral("docs"));
            builder.save();
        }
        test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
        AddFolderAsAnotherProgram(path, QStringLiteral("theirs"));
        c.make();
        const QStringList messages = dialogs.takeMessageTexts();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().contains(QStringLiteral("重新载入"))) << messages.front().toStdString();
        // The root is fetched after the change, because a reload may have replaced the nodes known
        // before.
        const ArchiveNode *root = window.browser()->treeModel()->tree().root();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(test::ChildNames(root), c.shown);
        // After the reload the selection is the root, and the list therefore shows its two
        // folders.
        EXPECT_EQ(window.browser()->selectedNode(), root);
        EXPECT_EQ(window.browser()->listModel()->rowCount(), 2);
        EXPECT_EQ(namesOnDisk(path, QStringLiteral("pw")),
                  (QStringList{QStringLiteral("photos.lkbx"), QStringLiteral("docs"), QStringLiteral("theirs")}));
        window.action(QStringLiteral("MnCloseEncryptedArchives"))->trigger();
    }
}

// A damaged archive opens read-only and says so: every change is refused and nothing written.
TEST_F(ArchiveFlow, ADamagedArchiveOpensReadOnly)
{
    {
        test::ArchiveBuilder builder(path, QStringLiteral("pw"));
        builder.folder(builder.root(), QStringLiteral("docs"));
        builder.save();
    }
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file has just been opened, so the zeros go to its very beginning; the rest, the node
        // table included, stays as it was and can still be loaded.
        file.write(QByteArray(16, '\0'));  // the Signature
    }
    // Taken after the damage was done, for the comparison at the end of the test.
    const QByteArray damaged = test::ReadFile(path);
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    ASSERT_TRUE(window.browser()->archiveOpen());
    const QStringList messages = dialogs.takeMessageTexts();
    ASSERT_EQ(messages.size(), 1);
    // The message must say that the archive cannot be changed and name the part that is damaged.
    EXPECT_TRUE(messages.front().contains(QStringLiteral("不能修改"))) << messages.front().toStdString();
    EXPECT_TRUE(messages.front().contains(QStringLiteral("Signature"))) << messages.front().toStdString();
    EXPECT_EQ(test::ChildNames(window.browser()->treeModel()->tree().root()), QStringList{QStringLiteral("docs")});
    // Both sets of commands are checked, those with a 1 at the end of their name too. The pointer
    // is tested first, because a mistyped name would otherwise end the whole program.
    for (const char *name : {"MnNewFolder", "MnRename", "MnNewFolder1", "MnRename1", "MnDelete", "MnDelete1"}) {
        ASSERT_NE(window.action(QLatin1String(name)), nullptr) << name;
        EXPECT_FALSE(window.action(QLatin1String(name))->isEnabled()) << name;
    }
    EXPECT_TRUE(window.action(QStringLiteral("MnCloseEncryptedArchives"))->isEnabled());

    // Neither command gets as far as its name dialog.
    dialogs.dialogScripts.push_back(NameWith(QStringLiteral("new")));
    // The two scripts serve as a count: a dialog that opened would use one up, so two left over
    // show that none did.
    dialogs.dialogScripts.push_back(NameWith(QStringLiteral("papers")));
    // The commands are called directly, past their disabled actions, so the refusal has to come
    // from the commands themselves.
    window.commands().MnNewFolderClick();
    window.browser()->selectNode(window.browser()->treeModel()->tree().root()->child(0));
    window.browser()->treeView()->setFocus();
    window.commands().MnRenameClick();
    window.commands().MnDeleteClick();
    EXPECT_EQ(dialogs.dialogScripts.size(), 2u);
    // Removed on purpose, so that nothing waits for a dialog that will not come.
    dialogs.dialogScripts.clear();
    EXPECT_TRUE(dialogs.takeMessageTexts().isEmpty());
    // Byte for byte the same, so not even a refused change touched the file.
    EXPECT_EQ(test::ReadFile(path), damaged);
}

TEST_F(ArchiveFlow, OpeningRollsBackAnInterruptedChangeAndSaysSo)
{
    { test::ArchiveBuilder(path, QStringLiteral("pw")).save(); }
    // The whole file as it was before the change; a file that cannot be opened gives an empty
    // array.
    const QByteArray before = [this] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        // A change left half done, as a kill leaves it: the journal holds the root record's
        // TextLen as it was, and the table already has a new one that no name fits.
        const std::string archive = QFile::encodeName(path).toStdString();
        // The journal is told the size of the file before the change.
        StartJournal(JournalPathOf(archive), before.size());
        JournalSegment segment(JournalPathOf(archive));
        // Keeps the two bytes about to change together with their place in the file, 272 + 92 =
        // 364. They are saved and the segment finished before the table is touched, since a
        // journal written afterwards could not bring them back.
        segment.save(272 + 92, reinterpret_cast<const uint8_t *>(before.constData()) + 272 + 92, 2);
        segment.finish();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.seek(272 + 92));
        // The block ends after this, which closes the file, so the two bytes are written out
        // before the window reads it.
        file.write(QByteArray("\xFF\x7F", 2));
    }
    // Without the roll-back this would fail, as the table now has the length that the test of a
    // damaged table uses.
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    EXPECT_EQ(dialogs.takeMessageTexts(),
              QStringList{QStringLiteral("加密档案上次的修改没有完成（程序被中止或断电），已经恢复到修改之前的状态。")});
    EXPECT_TRUE(window.browser()->archiveOpen());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file itself must be restored, not just the tree in memory.
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(ArchiveFlow, TypedForbiddenCharacterIsDroppedWithTheMessage)
{
    { test::ArchiveBuilder(path, QStringLiteral("pw")).save(); }
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("LEditName"));
        // Sends one key after another, so the colon passes through the field's handling of typed
        // characters. The letters around it must be kept.
        QTest::keyClicks(edit, QStringLiteral("a:b"));
        EXPECT_EQ(edit->text(), QStringLiteral("ab"));
        return int(QDialog::Rejected);
    });
    window.action(QStringLiteral("MnNewFolder"))->trigger();
    // One message for the one character refused; the letters give none.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("文件名不能包含下列任何字符：\r\n\\ / : * ? \" < > |"));
    EXPECT_EQ(dialogs.messages[0].caption, MsgCaption::Hint);
    EXPECT_EQ(dialogs.messages[0].icon, MsgIcon::Warning);
}

TEST_F(ArchiveFlow, TwentyThousandNodesRefuseAnotherFolder)
{
    {
        test::ArchiveBuilder builder(path, QStringLiteral("pw"));
        // Runs from 1 to 19998, which with the root makes 19999 nodes and leaves room for exactly
        // one more.
        for (int i = 1; i < MaxArchiveNodes - 1; ++i)
            builder.folder(builder.root(), QString::number(i));
        builder.save();
    }
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    ASSERT_EQ(window.browser()->treeModel()->tree().nodeCount(), 19999);
    // One script for two attempts: the first takes the last place, and the second must be refused
    // before its dialog opens.
    dialogs.dialogScripts.push_back(NameWith(QStringLiteral("last")));
    window.action(QStringLiteral("MnNewFolder"))->trigger();
    EXPECT_EQ(window.browser()->treeModel()->tree().nodeCount(), 20000);
    window.action(QStringLiteral("MnNewFolder"))->trigger();
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{QStringLiteral("加密档案里的文件总数不能超过20000个，已经有20000个文件了。")});
    // The refused attempt must not have added a node.
    EXPECT_EQ(window.browser()->treeModel()->tree().nodeCount(), 20000);
}

TEST_F(ArchiveFlow, RenameRulesFromTreeAndList)
{
    {
        test::ArchiveBuilder builder(path, QStringLiteral("pw"));
        // The name has a dot, so ".05" counts as its extension although it is a folder.
        ArchiveNode *folder = builder.folder(builder.root(), QStringLiteral("2016.05"));
        builder.folder(builder.root(), QStringLiteral("abc"));
        builder.item(folder, QStringLiteral("a.jpg"), ItemKind::Photo, {QByteArray("x")});
        builder.item(folder, QStringLiteral("b.jpg"), ItemKind::Photo, {QByteArray("y")});
        builder.save();
    }
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    ArchiveNode *root = window.browser()->selectedNode();
    ArchiveNode *folder = root->child(0);

    // Tree: the extension rule holds for folders; a sibling's name is accepted.
    window.browser()->selectNode(folder);
    window.browser()->treeView()->setFocus();
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("LEditName"));
        EXPECT_EQ(edit->text(), QStringLiteral("2016.05"));
        // "2017" has lost the extension ".05" and is refused, while "abc.05" keeps it and is
        // taken.
        edit->setText(QStringLiteral("2017"));
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        edit->setText(QStringLiteral("abc.05"));
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        return dialog.result();
    });
    // The focus and selection have just changed. The states are brought up to date first, because
    // triggering a disabled action does nothing.
    window.UpdateCommandStates();
    window.action(QStringLiteral("MnRename"))->trigger();
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{QStringLiteral("重命名不能改变扩展名，请重新输入一个新文件名。")});
    EXPECT_EQ(folder->name(), QStringLiteral("abc.05"));

    // abc -> ABC changes nothing and writes nothing.
    window.browser()->selectNode(root->child(1));
    // The lambda is called on the spot, so its QFile is closed again before the rename.
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    dialogs.dialogScripts.push_back(NameWith(QStringLiteral("ABC")));
    window.UpdateCommandStates();
    window.action(QStringLiteral("MnRename"))->trigger();
    // A name that differs in letter case alone is accepted by the dialog but not applied.
    EXPECT_EQ(root->child(1)->name(), QStringLiteral("abc"));
    const QByteArray after = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_TRUE(before == after);

    // List: another entry's name is refused; a new name with the same extension is taken.
    window.browser()->selectNode(folder);
    // With the focus in the list, the rename is about the row selected there and not about the
    // folder selected in the tree.
    window.browser()->listView()->currentView()->setFocus();
    window.browser()->listView()->selectionModel()->select(window.browser()->listModel()->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("LEditName"));
        EXPECT_EQ(edit->text(), QStringLiteral("a.jpg"));
        // "B.jpg" meets the other entry "b.jpg", letter case aside. "b.png" is free but changes
        // the extension. "c.JPG" passes, as the extension too is compared without regard to case.
        edit->setText(QStringLiteral("B.jpg"));
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        edit->setText(QStringLiteral("b.png"));
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        edit->setText(QStringLiteral("c.JPG"));
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        return dialog.result();
    });
    window.UpdateCommandStates();
    window.action(QStringLiteral("MnRename"))->trigger();
    EXPECT_EQ(dialogs.takeMessageTexts(), (QStringList{QStringLiteral("这个名字已经存在，请重新输入一个新文件名。"),
                                                       QStringLiteral("重命名不能改变扩展名，请重新输入一个新文件名。")}));
    // The list must show the new name without being filled again by the test.
    EXPECT_EQ(window.browser()->listModel()->data(window.browser()->listModel()->index(0, 0)).toString(), QStringLiteral("c.JPG"));

    // In pre-order: the renamed folder comes with its two items before "abc", and the renamed item
    // has kept its place.
    EXPECT_EQ(namesOnDisk(path, QStringLiteral("pw")),
              (QStringList{QStringLiteral("photos.lkbx"), QStringLiteral("abc.05"), QStringLiteral("c.JPG"),
                           QStringLiteral("b.jpg"), QStringLiteral("abc")}));
}

TEST_F(ArchiveFlow, CloseEmptiesEverything)
{
    {
        test::ArchiveBuilder builder(path, QStringLiteral("pw"));
        builder.item(builder.root(), QStringLiteral("a.txt"), ItemKind::Text, {QByteArray("hello")});
        builder.save();
    }
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    // Selects the item first, so that closing has more to clear than the root alone.
    window.browser()->selectNode(window.browser()->selectedNode()->child(0));
    window.action(QStringLiteral("MnCloseEncryptedArchives"))->trigger();
    EXPECT_FALSE(window.browser()->archiveOpen());
    EXPECT_EQ(window.browser()->treeModel()->rowCount(), 0);
    EXPECT_EQ(window.browser()->listModel()->rowCount(), 0);
    // The nodes belong to the closed tree, so the list may not hold on to pointers to them.
    EXPECT_TRUE(window.browser()->listModel()->nodes().empty());
    EXPECT_EQ(statusTexts(window), QStringLiteral("|||"));
    // The area on the right must be back at the list, whatever it showed for the selected item.
    EXPECT_EQ(window.browser()->rightArea()->currentWidget(), static_cast<QWidget *>(window.browser()->listView()));
    for (const char *name : {"MnCloseEncryptedArchives", "MnNewFolder", "MnDecryptFile", "MnRename"})
        EXPECT_FALSE(window.action(QString::fromLatin1(name))->isEnabled()) << name;
    // Working the states out again must give the same answer: with nothing open the command stays
    // disabled.
    window.UpdateCommandStates();
    EXPECT_FALSE(window.action(QStringLiteral("MnNewFolder"))->isEnabled());
}

TEST_F(ArchiveFlow, ViewsTakeTheBaseColourOnlyWhileAnArchiveIsOpen)
{
    { test::ArchiveBuilder(path, QStringLiteral("pw")).save(); }
    // The empty corner of each view's viewport shows the colour it is painted with.
    auto corners = [&] {
        QList<QColor> colours;
        for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(window.browser()->treeView()), window.browser()->listView()->currentView()}) {
            // Takes what is really painted, two pixels in from the lower right corner, where
            // neither an empty tree nor a short list draws a row.
            const QImage image = view->viewport()->grab().toImage();
            colours << image.pixelColor(image.width() - 2, image.height() - 2);
        }
        return colours;
    };
    const QColor closed = window.palette().color(QPalette::Button);
    const QColor open = window.palette().color(QPalette::Base);
    // With a palette that has the same colour for both, the comparisons below would prove nothing.
    ASSERT_NE(closed, open);
    EXPECT_EQ(corners(), (QList<QColor>{closed, closed}));
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    EXPECT_EQ(corners(), (QList<QColor>{open, open}));
    // Closing must bring the first colour back, in the tree and in the list alike.
    window.MnCloseEncryptedArchivesClick();
    EXPECT_EQ(corners(), (QList<QColor>{closed, closed}));
}

TEST_F(ArchiveFlow, EnablementFollowsFocusAndSelection)
{
    {
        test::ArchiveBuilder builder(path, QStringLiteral("pw"));
        builder.item(builder.root(), QStringLiteral("a.txt"), ItemKind::Text, {QByteArray("1")});
        builder.item(builder.root(), QStringLiteral("b.txt"), ItemKind::Text, {QByteArray("2")});
        builder.save();
    }
    test::OpenArchiveIn(window, dialogs, path, QStringLiteral("pw"));
    // Brings the states up to date and gives them as six digits: new folder, decrypt and rename,
    // then the same three for the actions whose names end in 1. Both halves must agree, so the
    // expected texts repeat after three digits.
    auto enabled = [&] {
        window.UpdateCommandStates();
        QString states;
        for (const char *name : {"MnNewFolder", "MnDecryptFile", "MnRename", "MnNewFolder1", "MnDecryptFile1", "MnRename1"})
            states += window.action(QString::fromLatin1(name))->isEnabled() ? u'1' : u'0';
        return states;
    };
    window.browser()->treeView()->setFocus();
    EXPECT_EQ(enabled(), QStringLiteral("110110")) << "root selected in the tree: no rename";
    window.browser()->listView()->currentView()->setFocus();
    // The root is still selected in the tree, but the list has the focus, so its empty selection
    // decides.
    EXPECT_EQ(enabled(), QStringLiteral("100100")) << "nothing selected in the list";
    auto *selection = window.browser()->listView()->selectionModel();
    // Select adds to the selection without clearing it, so the second call below makes it two
    // rows.
    selection->select(window.browser()->listModel()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(enabled(), QStringLiteral("111111"));
    selection->select(window.browser()->listModel()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(enabled(), QStringLiteral("110110")) << "two rows: decrypt but no rename";
    EXPECT_EQ(window.statusPanel(0)->text(), QStringLiteral("选定 2 个项目"));
}

TEST_F(ArchiveFlow, StartupArgumentOpensAfterThePasswordInsteadOfWelcome)
{
    { test::ArchiveBuilder(path, QStringLiteral("pw")).save(); }
    // Written before the window is made, because the window reads the settings as it is built.
    test::WriteQuietSettings(QStringLiteral("DoNotDisplay=0\n"));
    // A second window beside the one all tests share; this one gets the archive's path as at a
    // start from the command line.
    TFmMain started(path);
    // The script is queued after the window was made, so the password dialog may not open before
    // the event loop runs.
    dialogs.dialogScripts.push_back(LoginWith(QStringLiteral("pw")));
    // Leaves time for what the window does shortly after its start.
    QTest::qWait(700);
    // The password dialog must be the only one: the settings would allow a welcome, but the
    // archive takes its place.
    EXPECT_EQ(dialogs.dialogsShown, QStringList{QStringLiteral("FmLogin")});
    EXPECT_TRUE(started.browser()->archiveOpen());
}

} // namespace
} // namespace arkelo
