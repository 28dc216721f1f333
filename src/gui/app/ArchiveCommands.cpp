/*
 * Carries out the archive commands on the browser's open archive. Create, open, reload and rewrite
 * all end in LoadArchive, which also reports what the load found. New folder and rename change the
 * tree in memory and then save the node table, while delete leaves both to the tree model. If the
 * file does not take a change, ShowArchiveOnDisk loads the tree again from disk, so node pointers
 * from before such a call must not be used after it. Closing goes through the closeArchive hook.
 */
#include "ArchiveCommands.h"

#include "core/archive/ArchiveFormat.h"
#include "core/archive/DeleteNodes.h"
#include "core/archive/ItemTexts.h"
#include "core/archive/NameRules.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"
#include "core/archive/RewriteArchive.h"
#include "gui/archive/UnitChangePassword.h"
#include "gui/archive/UnitCreateEncryptedArchive.h"
#include "gui/archive/UnitLogin.h"
#include "gui/archive/UnitNewFolder.h"
#include "gui/archive/UnitRename.h"
#include "gui/archive/UnitRewrite.h"
#include "core/archive/ItemTexts.h"
#include "gui/browser/ArchiveBrowser.h"
#include "gui/browser/ItemListView.h"
#include "gui/common/Dialogs.h"
#include "gui/session/ChangeReport.h"
#include "gui/session/NodeTreeModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace arkelo {

// The browser and the window are not owned and have to outlive this object. The hooks are called
// without a test for empty, so all three must be set.
ArchiveCommands::ArchiveCommands(TArchiveBrowser &browser, QWidget *window, Hooks hooks)
    : m_browser(browser), m_window(window), m_hooks(std::move(hooks))
{
}

namespace {

// Where a new archive goes first: the documents folder when there is one, else home. A file
// dialog given a folder that does not exist offers its last part as the file's name.
QString DefaultArchiveFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// "新建加密档案.lkbx", or "新建加密档案 (2).lkbx" and on when that is taken in `folder`.
QString NewArchiveFileName(const QString &folder)
{
    const QString base = QCoreApplication::translate("ArchiveCommands", "新建加密档案");
    QString name = base + QStringLiteral(".lkbx");
    // With the plain name and "(2)" both taken, the loop stops at "(3)".
    for (int number = 2; QFileInfo::exists(QDir(folder).filePath(name)); ++number)
        name = QStringLiteral("%1 (%2).lkbx").arg(base).arg(number);
    return name;
}

} // namespace

bool ArchiveCommands::RunCreateSequence(QWidget *owner, bool clearFileName)
{
    // The folder remembered from an earlier run may be gone by now, so it is tested each time.
    if (m_newArchiveFolder.isEmpty() || !QFileInfo(m_newArchiveFolder).isDir())
        m_newArchiveFolder = DefaultArchiveFolder();
    // Without clearFileName the name chosen last time is offered again.
    if (clearFileName || m_createFileName.isEmpty())
        m_createFileName = NewArchiveFileName(m_newArchiveFolder);
    const QString chosen = Dialogs::current().saveFileName(owner, TFmNewArchive::saveRequest(m_newArchiveFolder, m_createFileName));
    if (chosen.isEmpty())
        return false;
    // Remembered before the next dialog, so that cancelling there does not lose the choice for a
    // later run.
    m_createFileName = QFileInfo(chosen).fileName();
    m_newArchiveFolder = QFileInfo(chosen).absolutePath();

    TFmNewArchive dialog(owner);
    dialog.setFileName(chosen);
    if (Dialogs::current().exec(dialog) != QDialog::Accepted)
        return false;

    // The open archive is closed only now that both dialogs are confirmed; cancelling either one
    // leaves it open.
    m_hooks.closeArchive();
    LoadArchive({dialog.fileName(), dialog.keys()});
    return true;
}

bool ArchiveCommands::RunOpenSequence(QWidget *owner, bool clearFileName)
{
    if (clearFileName)
        m_openFileName.clear();
    const FileRequest request{QString(), QCoreApplication::translate("ArchiveCommands", "加密档案 (*.lkbx)"), QStringLiteral("lkbx"),
                              QString(), m_openFileName};
    const QString chosen = Dialogs::current().openFileName(owner, request);
    if (chosen.isEmpty())
        return false;
    // Kept even when the password dialog is cancelled, so the next run can offer this file again.
    m_openFileName = chosen;
    return OpenWithPassword(owner, chosen);
}

bool ArchiveCommands::OpenWithPassword(QWidget *owner, const QString &path)
{
    TFmLogin login(path, owner);
    if (Dialogs::current().exec(login) != QDialog::Accepted)
        return false;
    // As in the create sequence, the old archive stays open until the dialog is accepted. The true
    // returned below means confirmed, not loaded: LoadArchive returns nothing and reports a
    // failure itself.
    m_hooks.closeArchive();
    LoadArchive({path, login.keys()});
    return true;
}

void ArchiveCommands::ReloadArchive()
{
    // A copy: a failed load closes the archive, which lets go of the browser's.
    const ArchiveRef archive = m_browser.archive();
    LoadArchive(archive);
}

void ArchiveCommands::LoadArchive(const ArchiveRef &archive)
{
    const NodeTableLoad load = m_browser.loadArchive(archive);
    if (!load.ok()) {
        m_hooks.closeArchive();
        ShowWarning(m_window, MsgCaption::Hint, QCoreApplication::translate("ArchiveCommands", "打开加密档案失败。"));
        return;
    }
    // The window is told of the open archive before any of the notices below. These do not exclude
    // one another: one load can bring several in a row.
    m_hooks.archiveOpened();
    if (load.rolledBack)
        ShowInformation(m_window, MsgCaption::Hint,
                        QCoreApplication::translate("ArchiveCommands", "加密档案上次的修改没有完成（程序被中止或断电），已经恢复到修改之前的状态。"));
    if (!load.journalSetAside.isEmpty())
        ShowWarning(m_window, MsgCaption::Hint,
                    QCoreApplication::translate("ArchiveCommands", "加密档案旁边有一份不属于它现在状态的修改记录，没有使用，已经另存。\n\n%1").arg(load.journalSetAside));
    // Damage does not make the load fail. The archive stays open, and ArchiveWritable answers
    // false for it from here on.
    if (load.damage)
        ShowWarning(m_window, MsgCaption::Hint,
                    QCoreApplication::translate("ArchiveCommands", "加密档案已经损坏，只能查看和解密，不能修改。\n\n原因: %1").arg(load.damage.message));
}

bool ArchiveCommands::ArchiveWritable() const
{
    // New folder, rename and delete begin with this test, which keeps them from changing a damaged
    // archive.
    return m_browser.archiveOpen() && !m_browser.treeModel()->loadDamage();
}

QString ArchiveCommands::ShowArchiveOnDisk()
{
    QStringList names;
    // The selection is remembered by names, since the nodes do not survive the reload. The walk
    // leaves out the root, which has no parent: for folder b inside a it gives a, b.
    for (const ArchiveNode *node = m_browser.selectedNode(); node && node->parent(); node = node->parent())
        names.prepend(node->name());
    // A copy: a failed load closes the archive, which lets go of the browser's.
    const ArchiveRef archive = m_browser.archive();
    if (!m_browser.loadArchive(archive).ok()) {
        m_hooks.closeArchive();
        return QCoreApplication::translate("ArchiveCommands", "这次的修改没有保存，加密档案也无法重新读取，已经关闭。");
    }
    m_hooks.archiveOpened();
    ArchiveNode *shown = m_browser.treeModel()->tree().root();
    for (const QString &name : names) {
        ArchiveNode *child = nullptr;
        for (int row = 0; shown && row < shown->childCount() && !child; ++row)
            if (shown->child(row)->name() == name)
                child = shown->child(row);
        // Stops at the first name that is missing or is no longer a folder, which leaves `shown`
        // at the deepest folder still there. For a/b/c with b gone, a gets selected.
        if (!child || child->isItem())
            break;
        shown = child;
    }
    if (shown)
        m_browser.selectNode(shown);
    return QCoreApplication::translate("ArchiveCommands", "这次的修改已经撤销，文件夹列表已经按磁盘上的加密档案重新载入（包括其他程序所做的修改）。");
}

void ArchiveCommands::MnNewFolderClick()
{
    ArchiveNode *selected = m_browser.selectedNode();
    if (!selected || !ArchiveWritable())
        return;
    NodeTreeModel *treeModel = m_browser.treeModel();
    const int nodes = treeModel->tree().nodeCount();
    // Tested with >= because the new folder needs room for one more node.
    if (nodes >= MaxArchiveNodes) {
        ShowWarning(m_window, MsgCaption::Hint,
                    QCoreApplication::translate("ArchiveCommands", "加密档案里的文件总数不能超过%1个，已经有%2个文件了。").arg(MaxArchiveNodes).arg(nodes));
        return;
    }
    // An item cannot hold children, so a folder made while one is selected goes beside it.
    ArchiveNode *parent = selected->isItem() ? selected->parent() : selected;
    if (!parent)
        return;

    TFmNewFolder dialog(m_window);
    // Items count as well as folders: a new folder may not share a name with either.
    for (int row = 0; row < parent->childCount(); ++row)
        dialog.addTakenName(parent->child(row)->name());
    if (Dialogs::current().exec(dialog) != QDialog::Accepted)
        return;

    const QString name = FolderNameFromText(dialog.name());
    TFileInfo record = NewFolderRecord();
    // The name is encoded into the record before the tree is touched, so a failure here leaves
    // nothing to undo.
    if (const ArchiveError error = EncodeNodeName(name, record, *m_browser.archive().keys)) {
        ShowWarning(m_window, MsgCaption::Hint, error.message);
        return;
    }
    ArchiveNode *folder = treeModel->addNode(parent, name, record);
    m_browser.selectNode(folder);
    // The folder is already in the tree at this point. If saving fails, the callback brings back
    // the tree from disk, and `folder` and `parent` must not be used any more.
    SaveNodeTableOrReport(m_window, treeModel->tree(), m_browser.archive().fileName, [this] { return ShowArchiveOnDisk(); });
}

void ArchiveCommands::MnRenameClick()
{
    ArchiveNode *node = nullptr;
    int listRow = -1;
    if (!ArchiveWritable())
        return;
    ItemListModel *listModel = m_browser.listModel();
    TFmRename dialog(m_window);
    if (m_browser.treeHasFocus() && m_browser.selectedNode()) {
        node = m_browser.selectedNode();
        dialog.setName(node->name());
    } else if (m_browser.listHasFocus() && m_browser.listView()->selectedRows().size() == 1) {
        // Exactly one row is selected here, so front() is valid.
        listRow = m_browser.listView()->selectedRows().front();
        node = listModel->nodeAt(listRow);
        const ArchiveNode *folder = m_browser.selectedNode();
        if (!node || !folder)
            return;
        // The node's own name is left out, or the dialog would count it as taken by another.
        for (int row = 0; row < folder->childCount(); ++row)
            if (folder->child(row) != node)
                dialog.addTakenName(folder->child(row)->name());
        dialog.setName(listModel->data(listModel->index(listRow, ItemListModel::ColumnName)).toString());
    } else {
        return;
    }
    dialog.FOldFileName = node->name();
    if (Dialogs::current().exec(dialog) != QDialog::Accepted)
        return;

    const QString newName = dialog.name();
    // An unchanged name ends here, before anything is encoded or the file is written.
    if (IsSameName(newName, node->name()))
        return;
    // The encoded name goes into the node's record and the readable one into the node by setName
    // below. Both have to change together, or the saved table and the shown name would differ.
    if (const ArchiveError error = EncodeNodeName(newName, node->info(), *m_browser.archive().keys)) {
        ShowWarning(m_window, MsgCaption::Hint, error.message);
        return;
    }
    node->setName(newName);
    m_browser.treeModel()->nodeChanged(node);
    // listRow is still -1 when the rename came from the tree, and then there is no row to refresh.
    if (listRow >= 0)
        listModel->rowChanged(listRow);
    SaveNodeTableOrReport(m_window, m_browser.treeModel()->tree(), m_browser.archive().fileName,
                          [this] { return ShowArchiveOnDisk(); });
}

std::vector<ArchiveNode *> ArchiveCommands::DeletableSelection() const
{
    std::vector<ArchiveNode *> selected;
    if (!ArchiveWritable())
        return selected;
    if (m_browser.treeHasFocus()) {
        ArchiveNode *node = m_browser.selectedNode();
        // The root has no parent, and this test keeps it from being deleted.
        if (node && node->parent())
            selected.push_back(node);
    } else if (m_browser.listHasFocus()) {
        for (const int row : m_browser.listView()->selectedRows())
            if (ArchiveNode *node = m_browser.listModel()->nodeAt(row))
                selected.push_back(node);
    }
    return selected;
}

void ArchiveCommands::MnDeleteClick()
{
    Deletion deletion;
    // Covers a selection that may not be deleted too: DeletableSelection is then empty, and the
    // command ends without a question or a message.
    if (PlanDeletion(DeletableSelection(), deletion) || deletion.empty())
        return;
    const QString question = QCoreApplication::translate(
        "ArchiveCommands", "确实要删除选中的 %1 个项目吗？\n\n其中共有 %2 个文件，大小 %3。删除之后不能恢复。");
    if (!AskYesNo(m_window, MsgCaption::Hint,
                  question.arg(deletion.nodes.size()).arg(deletion.items).arg(SizeText(deletion.plainSize))))
        return;

    // The tree's selection leaves what goes first, for the nearest folder that stays.
    ArchiveNode *shown = m_browser.selectedNode();
    // Goes on to the root instead of stopping at the first hit, because a folder further up may be
    // going too; the hit nearest the root decides. With b selected inside a, and a being deleted,
    // `shown` ends at a's parent.
    for (const ArchiveNode *node = shown; node; node = node->parent())
        if (std::find(deletion.nodes.begin(), deletion.nodes.end(), node) != deletion.nodes.end())
            shown = node->parent();
    if (shown != m_browser.selectedNode())
        m_browser.selectNode(shown);
    const ArchiveError error = m_browser.treeModel()->deleteNodes(deletion, m_browser.archive().fileName);
    // After a failure the tree may have been loaded anew, so `shown` is not touched again on this
    // path.
    if (!ReportTableChange(m_window, error, m_browser.archive().fileName, [this] { return ShowArchiveOnDisk(); }))
        return;
    // Called directly because `shown` may have been selected all along, in which case no change of
    // selection announced the deletion.
    if (shown)
        m_browser.TreeView1Change(shown);
    m_hooks.nodesDeleted();
}

void ArchiveCommands::MnCompactClick()
{
    // Null keys mean that the archive keeps its password.
    RewriteArchive(nullptr);
}

void ArchiveCommands::MnChangePasswordClick()
{
    TFmChangePassword dialog(m_browser.archive().keys, m_window);
    if (Dialogs::current().exec(dialog) == QDialog::Accepted)
        RewriteArchive(dialog.newKeys());
}

namespace {

// What the user is told of a rewrite that did not complete; the archive is as it was.
QString RewriteFailureText(const ArchiveError &error)
{
    // Cancelling does not get this far: RewriteArchive tests for it first and has its own message.
    switch (error.code) {
    case ArchiveErrorCode::Busy:
        return QCoreApplication::translate("ArchiveCommands", "另一个程序正在修改这个加密档案，请稍后再试。加密档案没有改变。");
    case ArchiveErrorCode::CrcMismatch:
        return QCoreApplication::translate("ArchiveCommands", "加密档案中有内容没有通过 CRC-32 校验，没有改变加密档案。请先解密保存其中的文件。\n\n原因: %1").arg(error.message);
    default:
        return QCoreApplication::translate("ArchiveCommands", "操作没有完成，加密档案没有改变。\n\n原因: %1").arg(error.message);
    }
}

} // namespace

void ArchiveCommands::RewriteArchive(std::shared_ptr<const ArchiveKeys> newKeys)
{
    // A copy: closing the archive lets go of the browser's. Closed, no window reads the file
    // that the new one replaces.
    const ArchiveRef archive = m_browser.archive();
    m_hooks.closeArchive();
    RewriteOptions options;
    options.newKeys = newKeys;
    TFmRewrite dialog(m_window, archive, options);
    Dialogs::current().exec(dialog);
    // The dialog's own result is ignored and the outcome alone decides. It is a reference into the
    // dialog, which therefore has to live until the last message below.
    const RewriteOutcome &outcome = dialog.outcome();
    // The new keys fit only a file that was really rewritten with them. After a failure or a
    // cancel, and after plain compaction, the old keys open it. Loading comes before the messages,
    // so the user reads them with the archive open again.
    LoadArchive({archive.fileName, outcome.ok() && newKeys ? newKeys : archive.keys});
    // Tested before the general failure, or a cancel would be shown as an error.
    if (outcome.error.code == ArchiveErrorCode::Cancelled)
        ShowInformation(m_window, MsgCaption::Hint, QCoreApplication::translate("ArchiveCommands", "已经取消，加密档案没有改变。"));
    else if (!outcome.ok())
        ShowWarning(m_window, MsgCaption::Hint, RewriteFailureText(outcome.error));
    else if (newKeys)
        ShowInformation(m_window, MsgCaption::Info, QCoreApplication::translate("ArchiveCommands", "密码已经修改，请务必牢记新密码，一旦忘记密码，我们也无法为您取回。"));
    else
        ShowInformation(m_window, MsgCaption::Info,
                        QCoreApplication::translate("ArchiveCommands", "加密档案压缩完成，腾出了 %1 的空间。").arg(SizeText(outcome.sizeBefore - outcome.sizeAfter)));
}

} // namespace arkelo
