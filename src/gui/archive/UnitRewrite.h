#pragma once

// TFmRewrite: the modal progress dialog of a compaction or a password change, in the look of
// the decrypt progress dialog. Shown, it runs the rewrite (RewriteArchive.h) on a worker
// thread; the bar follows the bytes written, redrawn 25 times a second, and the cancel button
// stops the rewrite at its next piece, within a fraction of a second, leaving the archive as
// it was. The dialog closes when the rewrite ends; closing it from its title bar does not
// cancel.

#include "core/archive/RewriteArchive.h"
#include "gui/common/WorkerRun.h"

#include <QDialog>

#include <atomic>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace arkelo {

class TFmRewrite final : public QDialog {
    Q_OBJECT
public:
    // With options.newKeys the password changes, else the archive is compacted. The options'
    // progress is the dialog's own.
    TFmRewrite(QWidget *owner, ArchiveRef archive, RewriteOptions options);

    // Once the dialog has closed.
    const RewriteOutcome &outcome() const { return m_outcome; }

    void BtnCancelClick();

    QProgressBar *ProgressBar1;
    QLabel *LabelState;
    QPushButton *BtnCancel;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void showState();

    ArchiveRef m_archive;
    RewriteOptions m_options;
    RewriteOutcome m_outcome;
    std::atomic<bool> m_cancel = false;
    std::atomic<int64_t> m_done = 0;
    std::atomic<int64_t> m_total = 0;
    QTimer *m_refresh;
    // Last: its end waits for the job, which uses the members above.
    WorkerRun m_run{this, m_cancel, [this] { showState(); done(Accepted); }};
};

} // namespace arkelo
