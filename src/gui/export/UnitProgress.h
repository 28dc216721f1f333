#pragma once

// TFmProgress: the modal progress dialog of a decrypt job. Shown, its one-shot timer starts
// the job 500 ms later on a worker thread, so the windows stay painted and answer while the
// job reads and writes. What the job reports comes back to this dialog's thread: the bar (in
// steps of 65,535 encrypted bytes) and the file name, redrawn 25 times a second, and the
// overwrite prompt and each finished file's CRC-32 warning, while the job waits for the
// answer. The dialog closes
// when the job ends; closing it from its title bar does not cancel.

#include "core/export/DecryptJob.h"
#include "gui/common/WorkerRun.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <mutex>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace arkelo {

class TFmProgress final : public QDialog {
    Q_OBJECT
public:
    // The job runs on the worker thread with callbacks that report back here; it must not
    // touch widgets itself, and reports its errors as values (the engines' jobs do).
    using Job = std::function<void(const DecryptJobCallbacks &callbacks)>;

    TFmProgress(QWidget *owner, Job job, int64_t totalEncryptSize);

    static constexpr int64_t ProgressUnit = 65535;
    // Bar steps for a byte count: rounded up.
    static int ProgressSteps(int64_t bytes);

    void BtnCancelClick();
    bool cancelled() const { return FCancelDecrypt.load(); }

    QProgressBar *ProgressBar1;
    QLabel *LabelFileName;
    QPushButton *BtnCancel;
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *event) override;
    // Closing from the title bar (or Esc) waits for the job instead of cancelling it.
    void reject() override;

private:
    void Timer1Timer();
    void jobEnded();
    // The bar and the file label from what the job last reported.
    void showState();
    std::optional<TOverwriteChoice> askOverwrite(const QString &path);

    Job m_job;
    DecryptJobCallbacks m_workerCallbacks;
    std::atomic<bool> FCancelDecrypt = false;
    std::atomic<int64_t> FProgress = 0;
    static constexpr int RefreshInterval = 40;  // ms
    QTimer *m_refresh;
    // The file the job is on, for the label.
    std::mutex m_fileMutex;
    QString m_fileName;
    bool m_fileChanged = false;
    // The job stops at its next report while the cancel question is open; a job that
    // ends meanwhile closes the dialog once the question has been answered. Last: its end
    // waits for the job, which uses the members above.
    WorkerRun m_run{this, FCancelDecrypt, [this] { jobEnded(); }};
};

} // namespace arkelo
