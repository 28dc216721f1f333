/*
 * Runs a rewrite on a worker thread behind a modal dialog. The worker's chunk callback only stores
 * two atomic counters; a timer on the window's thread reads them and moves the bar, so no widget
 * is touched by the worker. Cancelling travels the other way, through m_cancel.
 */
#include "UnitRewrite.h"

#include "gui/common/ProgressLayout.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace arkelo {

namespace {

// The bar counts in these, so that any archive's size fits its int range.
constexpr int64_t ProgressUnit = 65535;

// Rounds up, so a last partial unit still counts: 0 bytes give 0 steps, 1 and 65535 give 1, 65536
// gives 2.
int progressSteps(int64_t bytes)
{
    return int(bytes <= 0 ? 0 : (bytes - 1) / ProgressUnit + 1);
}

} // namespace

TFmRewrite::TFmRewrite(QWidget *owner, ArchiveRef archive, RewriteOptions options)
    : QDialog(owner), m_archive(std::move(archive)), m_options(std::move(options))
{
    const bool newPassword = m_options.newKeys != nullptr;
    setObjectName(QStringLiteral("FmRewrite"));
    setWindowTitle(newPassword ? tr("正在修改密码") : tr("正在压缩档案"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(394, 140);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedHeight(17);
    ProgressBar1->setTextVisible(false);
    // An empty range shows Qt's busy animation until showState knows a total.
    ProgressBar1->setRange(0, 0);
    LabelState = new QLabel(newPassword ? tr("正在用新密码重新加密档案中的全部内容……") : tr("正在去掉档案中不再使用的空间……"), this);
    LabelState->setObjectName(QStringLiteral("LabelState"));
    LabelState->setTextFormat(Qt::PlainText);
    BtnCancel = new QPushButton(tr("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setFixedSize(83, 25);
    BtnCancel->setDefault(true);
    m_refresh = new QTimer(this);
    m_refresh->setInterval(40);

    LayOutProgressDialog(this, ProgressBar1, LabelState, BtnCancel);

    connect(BtnCancel, &QPushButton::clicked, this, &TFmRewrite::BtnCancelClick);
    connect(m_refresh, &QTimer::timeout, this, &TFmRewrite::showState);

    m_options.progress.cancel = &m_cancel;
    m_options.progress.onChunk = [this](int64_t done, int64_t total) {
        m_total.store(total);
        m_done.store(done);
    };
}

void TFmRewrite::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once; a running job must not be started again.
    if (m_run.running())
        return;
    m_run.start([this] { m_outcome = RewriteArchive(m_archive, m_options); });
    m_refresh->start();
}

void TFmRewrite::reject()
{
    // The rewrite's end closes the dialog; until then there is a rewrite to wait for.
}

void TFmRewrite::BtnCancelClick()
{
    // Nothing is lost by stopping: the archive stays as it was until the very end.
    m_cancel = true;
    BtnCancel->setEnabled(false);
}

void TFmRewrite::showState()
{
    const int64_t total = m_total.load();
    if (total <= 0)
        return;
    ProgressBar1->setRange(0, progressSteps(total));
    // The two counters are loaded separately, so done may be newer than total; the cap keeps the
    // value inside the range.
    ProgressBar1->setValue(std::min(progressSteps(m_done.load()), ProgressBar1->maximum()));
}

} // namespace arkelo
