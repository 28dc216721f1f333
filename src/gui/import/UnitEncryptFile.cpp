/*
 * Shows the list of files to encrypt and drives one import batch from it. The rows are the data:
 * their paths are checked, asked about in the options dialog, then copied for the worker, which
 * reports back by row index. The worker touches no widget; its reports reach showProgress and
 * fileDone as queued calls, and finishBatch then commits or rolls back. m_progressMutex guards the
 * latest progress, m_abort carries the wish to stop, and m_run can hold the worker while a message
 * is open.
 */
#include "UnitEncryptFile.h"

#include "EncryptFileTypes.h"
#include "EncryptTexts.h"
#include "UnitEncryptOptions.h"
#include "core/archive/ItemKinds.h"
#include "core/archive/ItemTexts.h"
#include "core/archive/NameRules.h"
#include "gui/common/Dialogs.h"
#include "gui/common/KindIcons.h"
#include "gui/session/ChangeReport.h"
#include "gui/session/NodeTreeModel.h"
#include "gui/session/OpenArchive.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace arkelo {

namespace {

// QDialog makes its push buttons auto-default, so that Enter would press whichever has the focus;
// with that off, Enter stays with the one button set as default.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setMinimumSize(75, 25);
    return button;
}

QString percentText(int percent)
{
    return QString::number(percent) + u'%';
}

} // namespace

TFmEncryptFile::TFmEncryptFile(NodeTreeModel &tree, const OpenArchive &archive, ArchiveNode *selected, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_tree(tree), m_archive(archive), m_selected(selected)
{
    setObjectName(QStringLiteral("FmEncryptFile"));
    setWindowTitle(tr("加密文件"));
    setFixedSize(578, 426);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setHeaderLabels({tr("文件名"), tr("大小"), tr("进度"), tr("状态")});
    for (int column : {ColumnSize, ColumnProgress, ColumnStatus})
        ListView1->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    ListView1->setColumnWidth(ColumnFileName, 250);
    ListView1->setColumnWidth(ColumnSize, 90);
    // Narrow enough that "状态" shows without scrolling beside a 250-pixel name.
    ListView1->setColumnWidth(ColumnProgress, 56);
    ListView1->setColumnWidth(ColumnStatus, 56);

    BtnAddFile = makeButton(this, "BtnAddFile", tr("添加文件"));
    BtnSelectAll = makeButton(this, "BtnSelectAll", tr("全选"));
    BtnRemove = makeButton(this, "BtnRemove", tr("移除"));
    BtnStartEncryption = makeButton(this, "BtnStartEncryption", tr("开始加密"));
    BtnStartEncryption->setDefault(true);
    BtnCancel = makeButton(this, "BtnCancel", tr("取消"));
    BtnSelectAll->setEnabled(false);
    BtnRemove->setEnabled(false);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const QStringList captions = EncryptFileTypeCaptions();
    // `type` is copied into the lambda, since the loop variable is gone by the time an action is
    // clicked.
    for (int type = 0; type < captions.size(); ++type)
        connect(PopupMenu1->addAction(captions[type]), &QAction::triggered, this, [this, type] { MnAddAllFilesClick(type); });

    auto *side = new QVBoxLayout;
    side->addWidget(BtnAddFile);
    side->addWidget(BtnSelectAll);
    side->addWidget(BtnRemove);
    side->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BtnStartEncryption);
    bottom->addWidget(BtnCancel);
    auto *layout = new QGridLayout(this);
    layout->addWidget(ListView1, 0, 0);
    layout->addLayout(side, 0, 1);
    layout->addLayout(bottom, 1, 0, 1, 2);

    connect(BtnAddFile, &QPushButton::clicked, this,
            [this] { PopupMenu1->popup(BtnAddFile->mapToGlobal(QPoint(0, BtnAddFile->height()))); });
    connect(BtnSelectAll, &QPushButton::clicked, this, &TFmEncryptFile::BtnSelectAllClick);
    connect(BtnRemove, &QPushButton::clicked, this, &TFmEncryptFile::BtnRemoveClick);
    connect(BtnStartEncryption, &QPushButton::clicked, this, &TFmEncryptFile::BtnStartEncryptionClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TFmEncryptFile::BtnCancelClick);
    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TFmEncryptFile::updateRemoveEnabled);

    // The run polls this flag through the pointer, so setting m_abort on the dialog's thread is
    // enough to stop it.
    m_workerCallbacks.cancel = &m_abort;
    // Runs on the worker. m_workerPercent needs no lock because only the worker's callbacks use it
    // once the run has started.
    m_workerCallbacks.onProgress = [this](int row, int percent) {
        m_workerPercent = percent;
        bool queue = false;
        {
            const std::lock_guard lock(m_progressMutex);
            m_progressRow = row;
            m_progressPercent = percent;
            // Only the report that finds the flag clear queues a call. If 10, 11 and 12 come
            // before the dialog's thread gets to run, the first queues showProgress and that one
            // call shows 12.
            queue = !std::exchange(m_progressQueued, true);
        }
        if (queue)
            QMetaObject::invokeMethod(this, &TFmEncryptFile::showProgress, Qt::QueuedConnection);
        // The worker stops here while a question or a warning is open, so the file in hand does
        // not advance behind it.
        m_run.hold().waitWhileHeld();
    };
    m_workerCallbacks.onFileDone = [this](int row, const ArchiveError &error) {
        // A failed file holds the batch until its warning has been read, so that the warning
        // comes while its row is the last one done.
        if (error)
            m_run.hold().hold();
        // The values are copied into the call: `error` belongs to the worker's loop, and
        // m_workerPercent is cleared just below, likely before the call runs.
        QMetaObject::invokeMethod(this, [this, row, percent = m_workerPercent, error] { fileDone(row, percent, error); },
                                  Qt::QueuedConnection);
        // Back to 0 for the next file, so that one failing before its first progress report shows
        // 0% and not its predecessor's figure.
        m_workerPercent = 0;
        m_run.hold().waitWhileHeld();
    };
}

// The row keeps the full path as its text, and the later checks and the batch read it from there.
// A folder or a missing file is passed over silently.
void TFmEncryptFile::AddFile(const QString &path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        return;
    auto *row = new QTreeWidgetItem(ListView1);
    row->setText(ColumnFileName, path);
    row->setIcon(ColumnFileName, KindIcon(int(ItemKindForFileName(path))));
    row->setText(ColumnSize, SizeText(file.size()));
    row->setText(ColumnProgress, percentText(0));
    for (int column : {ColumnSize, ColumnProgress, ColumnStatus})
        row->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    BtnSelectAll->setEnabled(true);
}

// An empty answer, as from a cancelled dialog, leaves the list and its selection as they were.
void TFmEncryptFile::MnAddAllFilesClick(int type)
{
    const QStringList files = Dialogs::current().openFileNames(this, EncryptFileRequest(type));
    if (!files.isEmpty()) {
        ListView1->clearSelection();
        for (const QString &file : files)
            AddFile(file);
    }
    updateRemoveEnabled();
    BtnStartEncryption->setEnabled(ListView1->topLevelItemCount() > 0);
}

void TFmEncryptFile::BtnSelectAllClick()
{
    ListView1->selectAll();
    updateRemoveEnabled();
}

void TFmEncryptFile::BtnRemoveClick()
{
    // Deleting a QTreeWidgetItem also takes it out of its tree, and selectedItems() returns a list
    // of its own that this does not disturb.
    qDeleteAll(ListView1->selectedItems());
    BtnSelectAll->setEnabled(false);
    BtnRemove->setEnabled(false);
}

// Rows can still be selected during a batch, but must not be removed: the worker names files by
// row index, and a removal would shift those below.
void TFmEncryptFile::updateRemoveEnabled()
{
    BtnRemove->setEnabled(!ListView1->selectedItems().isEmpty() && !batchRunning());
}

// With nothing selected the root is the target; a selected item stands for the folder it lies in.
ArchiveNode *TFmEncryptFile::currentFolder() const
{
    if (!m_selected)
        return m_tree.tree().root();
    return m_selected->isItem() ? m_selected->parent() : m_selected;
}

// Returns the first reason not to start, or an empty text when the batch may go ahead. The checks
// that only count come before the one that asks the disk about each file.
QString TFmEncryptFile::refusalToStart() const
{
    const int rows = ListView1->topLevelItemCount();
    if (rows == 0)
        return tr("没有文件，请先添加文件。");
    if (const qint64 over = NodesOverLimit(m_tree.tree().nodeCount(), rows); over > 0)
        return TooManyNodesText(over);
    // Sizes are read again now, since a file may have changed after it was listed; one that has
    // vanished adds 0. A total equal to the free space still passes.
    int64_t size = 0;
    for (int row = 0; row < rows; ++row)
        size += QFileInfo(ListView1->topLevelItem(row)->text(ColumnFileName)).size();
    if (size > FreeSpaceOfArchiveDisk(m_archive.fileName))
        return tr("加密档案所在的磁盘空间不够。");
    return {};
}

bool TFmEncryptFile::anyPhotoListed() const
{
    for (int row = 0; row < ListView1->topLevelItemCount(); ++row)
        if (IsPhotoFile(ListView1->topLevelItem(row)->text(ColumnFileName)))
            return true;
    return false;
}

// Nothing is changed until both the checks and the options dialog have passed; leaving that dialog
// keeps the list ready for another try.
void TFmEncryptFile::BtnStartEncryptionClick()
{
    if (const QString refusal = refusalToStart(); !refusal.isEmpty()) {
        ShowWarning(this, MsgCaption::Hint, refusal);
        return;
    }
    TFmEncryptOptions options(m_tree.tree(), currentFolder(), this);
    if (anyPhotoListed())
        options.EnabledImageOptions();
    // OK without a chosen folder counts as leaving the dialog, because the batch needs a target.
    if (Dialogs::current().exec(options) != QDialog::Accepted || !options.targetFolder())
        return;
    startBatch(options.targetFolder(), options.maxPhoto());
}

// From here until finishBatch, row n of the list must stay paths[n], which is why the buttons that
// add or remove rows are disabled before the worker starts.
void TFmEncryptFile::startBatch(ArchiveNode *target, const PhotoLimit &maxPhoto)
{
    m_target = target;
    QStringList paths;
    for (int row = 0; row < ListView1->topLevelItemCount(); ++row) {
        paths << ListView1->topLevelItem(row)->text(ColumnFileName);
        setCell(row, ColumnProgress, percentText(0));
        // Statuses of an earlier try must go, because finishBatch counts the undone files by their
        // status text.
        setCell(row, ColumnStatus, {});
    }
    for (QPushButton *button : {BtnAddFile, BtnSelectAll, BtnRemove, BtnStartEncryption})
        button->setEnabled(false);

    m_batch = std::make_unique<ImportBatch>(m_tree.tree(), m_archive,
                                            ImportSettings{maxPhoto, m_mediaPackFolder});
    // Set before the worker starts and then written by it; this thread reads it again in
    // finishBatch, after the run.
    m_result = {};
    m_run.start([this, paths] { m_result = RunEncrypt(*m_batch, m_target, paths, m_workerCallbacks); });
}

// Called through m_run when the run is over. Each path through it closes the dialog, with Accepted
// only after a successful commit.
void TFmEncryptFile::finishBatch()
{
    // The batch lets go of the archive before the caller reloads or shows it.
    const std::unique_ptr<ImportBatch> batch = std::move(m_batch);
    // The user may confirm the abort after the run's last look at the flag, as near the end of the
    // last file. The run then reports no error, but the batch is still rolled back as cancelled.
    if (!m_result.error && m_abort)
        m_result.error = MakeArchiveError(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled"));
    const ArchiveError &error = m_result.error;
    if (error) {
        (void)batch->rollback();
        if (m_result.endedRow >= 0)
            setCell(m_result.endedRow, ColumnStatus, {});
        // The batch is all or nothing: the files it had finished went with the rest.
        int undone = 0;
        // Of four rows reading "成功", "失败", "成功" and an empty status, the first and third become
        // "已撤销" and `undone` is 2; the failed row keeps its status.
        for (int row = 0; row < ListView1->topLevelItemCount(); ++row) {
            if (ListView1->topLevelItem(row)->text(ColumnStatus) == SucceededStatusText()) {
                setCell(row, ColumnStatus, UndoneStatusText());
                ++undone;
            }
        }
        if (error.code == ArchiveErrorCode::Cancelled)
            ShowInformation(this, MsgCaption::Hint, EncryptAbortedText(undone));
        else
            ShowError(this, ArchiveErrorReason(error));
        done(Rejected);
        return;
    }
    ArchiveError saved;
    // The commit runs inside the model's call, which is told the number of new nodes beforehand;
    // its error comes out through `saved`.
    m_tree.appendChildren(m_target, batch->pendingCount(), [&] { saved = batch->commit(); });
    if (saved) {
        // The tree has the new nodes, the file has not: the caller reloads the tree.
        ShowError(this, ArchiveErrorReason(saved));
        done(Rejected);
        return;
    }
    ShowInformation(this, MsgCaption::Hint, EncryptSummaryText(m_result.succeeded, m_result.failed));
    done(Accepted);
}

// Without a batch this closes at once. During one it only asks, and a yes merely sets the flag:
// the dialog closes later, from finishBatch, once the worker has stopped.
void TFmEncryptFile::BtnCancelClick()
{
    if (!batchRunning()) {
        done(Closed);
        return;
    }
    m_run.ask([this] {
        if (AskYesNo(this, MsgCaption::Hint, tr("正在加密文件，您确认要中止加密文件吗？")))
            m_abort = true;
    });
}

// QDialog's own reject() would return Rejected, which tells the caller that a batch was rolled
// back; Closed says that none ran. During a batch the request is ignored.
void TFmEncryptFile::reject()
{
    if (!batchRunning())
        done(Closed);
}

// topLevelItem() gives null for a row outside the list, so such a row, -1 included, changes
// nothing.
void TFmEncryptFile::setCell(int row, Column column, const QString &text)
{
    if (QTreeWidgetItem *item = ListView1->topLevelItem(row))
        item->setText(column, text);
}

void TFmEncryptFile::showProgress()
{
    int row = -1;
    int percent = 0;
    {
        const std::lock_guard lock(m_progressMutex);
        row = m_progressRow;
        percent = m_progressPercent;
        // Cleared under the same lock as the reading: a report that comes later finds the flag
        // clear and queues a new call, so its figure is not lost.
        m_progressQueued = false;
    }
    setCell(row, ColumnProgress, percentText(percent));
}

void TFmEncryptFile::fileDone(int row, int percent, const ArchiveError &error)
{
    // The last percentage is written here because showProgress may have skipped it: if row 0
    // reports 100 and row 1 reports 5 before it runs, it shows only row 1.
    setCell(row, ColumnProgress, percentText(percent));
    setCell(row, ColumnStatus, error ? tr("失败") : SucceededStatusText());
    const QString path = ListView1->topLevelItem(row) ? ListView1->topLevelItem(row)->text(ColumnFileName) : QString();
    if (!error)
        return;
    if (const QString warning = FileFailureText(error.code, path); !warning.isEmpty())
        ShowWarning(this, MsgCaption::Hint, warning);
    // Pairs with the hold that onFileDone took for the failed file. It must be reached whether or
    // not a warning was shown, or the worker would stay held.
    m_run.release();
}

} // namespace arkelo
