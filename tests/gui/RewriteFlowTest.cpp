// Compaction and the password change from the main window: the dialogs, the rewrite under
// the progress dialog, and the archive open again afterwards.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "core/archive/ArchiveFile.h"
#include "core/archive/ItemContent.h"
#include "core/archive/NodeTable.h"
#include "gui/archive/UnitRewrite.h"
#include "gui/session/NodeTreeModel.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::ScriptedDialogs;

const QString Password = QStringLiteral("pw");

// The rewrite dialog left to run to its end, as a person who waits.
ScriptedDialogs::DialogScript WaitForTheRewrite()
{
    return [](QDialog &dialog) {
        // A script queued in the wrong order is noticed here, because scripts are handed out by
        // position and not by dialog name.
        EXPECT_EQ(dialog.objectName(), QStringLiteral("FmRewrite"));
        return ScriptedDialogs::runShown(dialog, [](QDialog &) {});
    };
}

// Every item's content, read back with `password`.
QStringList contentsOnDisk(const QString &path, const QString &password)
{
    // The table is loaded from the file itself, not taken from the window, so the result shows
    // what was really written. Entries follow the tree's pre-order, so two lists are equal only if
    // names, contents and order all agree.
    ArchiveTree tree;
    EXPECT_TRUE(LoadNodeTable(tree, MakeArchiveRef(path, password)).ok());
    QStringList contents;
    for (const ArchiveNode *node : tree.preOrder()) {
        if (!node->isItem())
            continue;
        QByteArray content;
        // EXPECT is needed here, since ASSERT returns without a value and cannot be used in a
        // function that returns a list.
        EXPECT_TRUE(DecryptItemToMemory(MakeArchiveRef(path, password), node->info(), content).crcMatches);
        contents << node->name() + u'=' + QString::fromLatin1(content.toHex());
    }
    return contents;
}

// `dialogs` is declared before `window`, so it is installed before the window is built and removed
// only after the window is destroyed. The archive has four nodes: the root, docs, a.txt and b.bin.
// The compaction test relies on b.bin being the last of them and holding 70,000 bytes.
class RewriteFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("r.lkbx"));
        {
            test::ArchiveBuilder builder(path, Password);
            ArchiveNode *docs = builder.folder(builder.root(), QStringLiteral("docs"));
            builder.item(docs, QStringLiteral("a.txt"), ItemKind::Text, {test::ContentOf(QStringLiteral("a.txt"))});
            builder.item(builder.root(), QStringLiteral("b.bin"), ItemKind::Other, {test::ContentOf(QStringLiteral("b.bin"), 70000)});
            builder.save();
        }
        // Taken before the window opens the archive, as the reference the later states are
        // compared with.
        expected = contentsOnDisk(path, Password);
        window.show();
        test::OpenArchiveIn(window, dialogs, path, Password);
        ASSERT_TRUE(window.browser()->archiveOpen());
    }

    test::QuietSettings quiet;
    QTemporaryDir dir;
    QString path;
    QStringList expected;
    ScriptedDialogs dialogs;
    TFmMain window;
};

TEST_F(RewriteFlow, ChangePasswordChecksTheFieldsThenReopensUnderTheNewPassword)
{
    dialogs.dialogScripts.push_back([](QDialog &dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("FmChangePassword"));
        auto field = [&](const char *name) { return dialog.findChild<QLineEdit *>(QLatin1String(name)); };
        auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"));
        // Each of the first three attempts breaks one rule: a wrong old password, an empty new
        // one, an unequal confirmation. Only the fourth passes, so the loop also shows that the
        // dialog can be used again after a refusal.
        const struct {
            const char *old, *password, *confirmation;
        } attempts[] = {{"wrong", "new-pw", "new-pw"}, {"pw", "", ""}, {"pw", "new-pw", "new-pX"}, {"pw", "new-pw", "new-pw"}};
        for (const auto &attempt : attempts) {
            field("LEditOldPassword")->setText(QLatin1String(attempt.old));
            field("LEditPassword")->setText(QLatin1String(attempt.password));
            field("LEditConfirmPassword")->setText(QLatin1String(attempt.confirmation));
            ok->click();
        }
        // The script does not run the dialog's event loop. click() calls the connected slots
        // directly, and result() returns the code they left.
        return dialog.result();
    });
    dialogs.dialogScripts.push_back(WaitForTheRewrite());
    window.action(QStringLiteral("MnChangePassword"))->trigger();

    // Three refusals in the order of the attempts, then the success message after the rewrite.
    EXPECT_EQ(dialogs.takeMessageTexts(),
              (QStringList{QStringLiteral("原密码不正确，请重新输入。"), QStringLiteral("新密码不能为空，请输入一个密码。"),
                           QStringLiteral("新密码和确认密码不一致，请重新输入。"),
                           QStringLiteral("密码已经修改，请务必牢记新密码，一旦忘记密码，我们也无法为您取回。")}));
    EXPECT_EQ(CheckArchiveHeader(MakeArchiveRef(path, Password)).code, ArchiveErrorCode::WrongPassword);
    EXPECT_EQ(contentsOnDisk(path, QStringLiteral("new-pw")), expected);
    ASSERT_TRUE(window.browser()->archiveOpen());
    // The window must now hold the new password's keys, otherwise it could not go on reading the
    // rewritten file.
    EXPECT_EQ(window.browser()->archive().keys->digest(), KeysOfPassword(QStringLiteral("new-pw"))->digest());
    EXPECT_EQ(window.browser()->treeModel()->tree().nodeCount(), 4);
}

TEST_F(RewriteFlow, CompactGivesBackTheUnusedSpaceAndReopens)
{
    // b.bin's record, the last, dropped from the table: its content stays as unused space.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(16));
        // Writes the node count 3 as eight little-endian bytes over the old count of 4, so reading
        // stops after a.txt. The length 8 must be given, because the literal would otherwise end
        // at its first zero byte.
        ASSERT_EQ(file.write(QByteArray("\x03\0\0\0\0\0\0\0", 8)), 8);
    }
    // b.bin comes last in pre-order too, so its entry is the last in the list.
    expected.removeLast();
    const qint64 before = QFileInfo(path).size();
    dialogs.dialogScripts.push_back(WaitForTheRewrite());
    window.action(QStringLiteral("MnCompact"))->trigger();

    // 70,000 / 1024 is 68.4, which the message rounds up to 69.
    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{QStringLiteral("加密档案压缩完成，腾出了 69 KB 的空间。")});
    // The file shrinks by exactly the length of b.bin's content.
    EXPECT_EQ(QFileInfo(path).size(), before - 70000);
    EXPECT_EQ(contentsOnDisk(path, Password), expected);
    ASSERT_TRUE(window.browser()->archiveOpen());
    EXPECT_EQ(window.browser()->treeModel()->tree().nodeCount(), 3);
}

TEST_F(RewriteFlow, ARefusedRewriteSaysWhyAndLeavesTheArchiveOpenAsItWas)
{
    // Another program holds the archive's writer lock throughout.
    FileStream other(QFile::encodeName(path).toStdString(), FileStream::Mode::ReadWrite);
    // The lock lasts as long as `other` does, to the end of the test, so the rewrite cannot get it
    // at any point.
    ASSERT_TRUE(other.tryLock(WriterLockByte, FileStream::LockKind::Exclusive));
    const QByteArray before = test::ReadFile(path);
    dialogs.dialogScripts.push_back(WaitForTheRewrite());
    window.action(QStringLiteral("MnCompact"))->trigger();

    EXPECT_EQ(dialogs.takeMessageTexts(), QStringList{QStringLiteral("另一个程序正在修改这个加密档案，请稍后再试。加密档案没有改变。")});
    // Compared byte for byte, since a refused rewrite must not touch even the header.
    EXPECT_EQ(test::ReadFile(path), before);
    EXPECT_TRUE(window.browser()->archiveOpen());
}

} // namespace
} // namespace arkelo
