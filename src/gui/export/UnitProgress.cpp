/*
 * Runs a decrypt job on a worker thread and shows its progress. The worker's callbacks leave the
 * byte count in an atomic and the path behind a mutex, and a repeating timer on the dialog's
 * thread draws both. Questions and warnings are sent to that thread by blocking calls. Each
 * callback also waits on the run's hold, so the job pauses while the cancel question is open.
 */
#include "UnitProgress.h"

#include "DecryptTexts.h"
#include "UnitHintDlg.h"
#include "gui/common/Dialogs.h"
#include "gui/common/ProgressLayout.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <limits>
#include <utility>

namespace arkelo {

namespace {

// A path shown whole when it fits, else shortened in the middle; the tooltip has it whole.
class PathLabel final : public QLabel {
public:
    using QLabel::QLabel;

    void setPath(const QString &path)
    {
        m_path = path;
        setToolTip(path);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Cut from the stored full path each time, so a label that grows again regains the text it had
    // lost.
    void elide() { setText(fontMetrics().elidedText(m_path, Qt::ElideMiddle, contentsRect().width())); }

    QString m_path;
};

} // namespace

int TFmProgress::ProgressSteps(int64_t bytes)
{
    // Subtracting first keeps the rounding up from overflowing: 0 bytes give 0 steps, 1 and 65535
    // give 1, 65536 gives 2.
    const int64_t steps = bytes <= 0 ? 0 : (bytes - 1) / ProgressUnit + 1;
    return int(std::min<int64_t>(steps, std::numeric_limits<int>::max()));
}

TFmProgress::TFmProgress(QWidget *owner, Job job, int64_t totalEncryptSize)
    : QDialog(owner), m_job(std::move(job))
{
    setObjectName(QStringLiteral("FmProgress"));
    setWindowTitle(tr("正在解密"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(394, 140);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedHeight(17);
    ProgressBar1->setTextVisible(false);
    // A total of zero makes the range 0 to 0, which QProgressBar shows as a busy indicator.
    ProgressBar1->setRange(0, ProgressSteps(totalEncryptSize));
    auto *label = new PathLabel(this);
    LabelFileName = label;
    LabelFileName->setObjectName(QStringLiteral("LabelFileName"));
    LabelFileName->setTextFormat(Qt::PlainText);
    LabelFileName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Without this a long path's text width would be the label's minimum and hold the layout open.
    LabelFileName->setMinimumWidth(1);
    BtnCancel = new QPushButton(tr("取消解密"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setFixedSize(83, 25);
    BtnCancel->setDefault(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    // What the job reports is shown at a pace the eye can follow; on a folder of small
    // files, redrawing for every file would take the job's own processor time.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(RefreshInterval);

    LayOutProgressDialog(this, ProgressBar1, LabelFileName, BtnCancel);

    connect(BtnCancel, &QPushButton::clicked, this, &TFmProgress::BtnCancelClick);
    connect(Timer1, &QTimer::timeout, this, &TFmProgress::Timer1Timer);
    connect(m_refresh, &QTimer::timeout, this, &TFmProgress::showState);

    m_workerCallbacks.cancel = &FCancelDecrypt;
    m_workerCallbacks.onProgress = [this](int64_t done, int64_t) {
        // Stored before the wait, so the bar can show the latest count while the job is held.
        FProgress.store(done);
        m_run.hold().waitWhileHeld();
    };
    m_workerCallbacks.onFile = [this](const QString &path) {
        // Waits before taking the mutex: showState locks it on the dialog's thread, which must
        // stay free to answer the question that ends the hold.
        m_run.hold().waitWhileHeld();
        const std::lock_guard lock(m_fileMutex);
        m_fileName = path;
        m_fileChanged = true;
    };
    m_workerCallbacks.askOverwrite = [this](const QString &path) {
        m_run.hold().waitWhileHeld();
        std::optional<TOverwriteChoice> answer;
        // The worker sleeps until the lambda has returned, which keeps the captured references
        // valid. Called from the dialog's own thread, it would deadlock.
        QMetaObject::invokeMethod(this, [&] { answer = askOverwrite(path); }, Qt::BlockingQueuedConnection);
        return answer;
    };
    m_workerCallbacks.onFileDone = [this](const DecryptedFile &file) {
        m_run.hold().waitWhileHeld();
        if (file.outcome == DecryptedFile::Outcome::CrcMismatch)
            QMetaObject::invokeMethod(
                this, [this, &file] { ShowWarning(this, MsgCaption::Hint, CrcMismatchText(file.path)); },
                Qt::BlockingQueuedConnection);
    };
}

void TFmProgress::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog shown again during the job must not start a second one.
    if (!m_run.running())
        Timer1->start();
}

void TFmProgress::Timer1Timer()
{
    Timer1->stop();
    FProgress = 0;
    m_run.start([this] { m_job(m_workerCallbacks); });
    m_refresh->start();
}

void TFmProgress::jobEnded()
{
    m_refresh->stop();
    // Draws the last reports, which may have come after the timer's final tick.
    showState();
    done(Accepted);
}

void TFmProgress::reject()
{
    // The job's end closes the dialog; until then there is a job to wait for.
}

void TFmProgress::BtnCancelClick()
{
    // The flag is set while the hold still stands, so a job waiting there finds it set when it
    // goes on.
    m_run.ask([this] {
        if (AskYesNo(this, MsgCaption::Hint, tr("正在解密文件，您确认要取消解密文件吗？")))
            FCancelDecrypt = true;
    });
}

void TFmProgress::showState()
{
    // Capped, since a value beyond the maximum would be ignored by the bar.
    ProgressBar1->setValue(std::min(ProgressSteps(FProgress.load()), ProgressBar1->maximum()));
    QString path;
    {
        const std::lock_guard lock(m_fileMutex);
        // Clears the mark under the same lock that guards the path, so a name reported in between
        // is not lost; an unchanged name skips the label's work.
        if (!std::exchange(m_fileChanged, false))
            return;
        path = m_fileName;
    }
    static_cast<PathLabel *>(LabelFileName)->setPath(QDir::toNativeSeparators(path));
}

std::optional<TOverwriteChoice> TFmProgress::askOverwrite(const QString &path)
{
    // Brings the bar and file name up to date before the prompt covers them.
    showState();
    TFmHintDlg dialog(this);
    dialog.setPath(path);
    // No value stands for cancelling, by the button or the title bar, apart from any of the
    // choices.
    if (Dialogs::current().exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.OverwriteChoice;
}

} // namespace arkelo
