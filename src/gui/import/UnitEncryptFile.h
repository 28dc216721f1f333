#pragma once

// TFmEncryptFile: the list of files to encrypt into the open archive, and the batch that
// does it. The batch runs on a worker thread while the dialog stays painted and answers; its
// progress, each file's outcome and the messages come back to this dialog's thread. The tree
// changes only at the end, on this thread, when the batch is committed.
//
// Results: Accepted when a batch completed (the files are in the target folder), Rejected
// when one was aborted or failed (rolled back; the caller reloads the tree), Closed when the
// dialog was left without a batch.

#include "EncryptRun.h"
#include "gui/common/WorkerRun.h"
#include "gui/session/OpenArchive.h"

#include <QDialog>

#include <atomic>
#include <memory>
#include <mutex>

class QMenu;
class QPushButton;
class QTreeWidget;

namespace arkelo {

class NodeTreeModel;

class TFmEncryptFile final : public QDialog {
    Q_OBJECT
public:
    static constexpr int Closed = 2;
    enum Column { ColumnFileName, ColumnSize, ColumnProgress, ColumnStatus };

    // `selected` is the main tree's selected node; the files go to it when it is the root or a
    // folder, else to its folder, unless the options dialog says otherwise.
    TFmEncryptFile(NodeTreeModel &tree, const OpenArchive &archive, ArchiveNode *selected, QWidget *owner = nullptr);

    // Lists `path` when it is an existing file; the same path may be listed twice.
    void AddFile(const QString &path);
    // Asks for files of `type` (0 to 4, the menus' order) and lists them.
    void MnAddAllFilesClick(int type);
    void BtnSelectAllClick();
    void BtnRemoveClick();
    void BtnStartEncryptionClick();
    void BtnCancelClick();

    // Where the media pack loads from; empty for the program's own.
    void setMediaPackFolder(const QString &folder) { m_mediaPackFolder = folder; }
    bool batchRunning() const { return m_run.running(); }
    // The folder of the last batch.
    ArchiveNode *targetFolder() const { return m_target; }

    QTreeWidget *ListView1;
    QPushButton *BtnAddFile;
    QPushButton *BtnSelectAll;
    QPushButton *BtnRemove;
    QPushButton *BtnStartEncryption;
    QPushButton *BtnCancel;
    QMenu *PopupMenu1;

protected:
    // Esc and the title bar's close leave the dialog as "取消" does, except during a batch.
    void reject() override;

private:
    ArchiveNode *currentFolder() const;
    QString refusalToStart() const;
    bool anyPhotoListed() const;
    void updateRemoveEnabled();
    void startBatch(ArchiveNode *target, const PhotoLimit &maxPhoto);
    void finishBatch();
    void setCell(int row, Column column, const QString &text);
    void showProgress();
    void fileDone(int row, int percent, const ArchiveError &error);

    NodeTreeModel &m_tree;
    const OpenArchive &m_archive;
    ArchiveNode *m_selected;
    ArchiveNode *m_target = nullptr;
    QString m_mediaPackFolder;

    std::unique_ptr<ImportBatch> m_batch;
    EncryptRunCallbacks m_workerCallbacks;
    EncryptRunResult m_result;
    std::atomic<bool> m_abort = false;
    // The latest progress, for one queued update at a time however fast the chunks come.
    std::mutex m_progressMutex;
    int m_progressRow = -1;
    int m_progressPercent = 0;
    bool m_progressQueued = false;
    int m_workerPercent = 0;  // the worker's own copy of the file in hand's last percentage
    // Holds the batch at its next report while the abort question or a failed file's
    // warning is open. Last: its end waits for the batch, which uses the members above.
    WorkerRun m_run{this, m_abort, [this] { finishBatch(); }};
};

} // namespace arkelo
