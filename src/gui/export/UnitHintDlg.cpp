/*
 * Builds the overwrite prompt in code and turns each button into a choice and a dialog result. The
 * caller sets the path, runs the dialog and reads OverwriteChoice only when the result is
 * Accepted.
 */
#include "UnitHintDlg.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkelo {

namespace {

constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 25;

// Buttons in a dialog are auto-default and would take over Enter when focused; with that off, the
// one default button keeps it.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setAutoDefault(false);
    result->setFixedHeight(ButtonHeight);
    return result;
}

} // namespace

TFmHintDlg::TFmHintDlg(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FmHintDlg"));
    setWindowTitle(tr("提示"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // An inside of 432x116 plus the layout's margin of 8 on every side.
    setFixedSize(432 + 2 * 8, 116 + 2 * 8);

    LabelHint = new QLabel(this);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    // A path is shown literally, even if it holds what looks like markup.
    LabelHint->setTextFormat(Qt::PlainText);
    LabelHint->setWordWrap(true);
    BtnOver = button(this, "BtnOver", tr("覆盖"));
    BtnOverAll = button(this, "BtnOverAll", tr("全部覆盖"));
    BtnNotOver = button(this, "BtnNotOver", tr("跳过"));
    BtnNotOverAll = button(this, "BtnNotOverAll", tr("全部跳过"));
    BtnCancel = button(this, "BtnCancel", tr("取消解密"));
    // Enter overwrites this one file.
    BtnOver->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (QPushButton *fixed : {BtnOver, BtnOverAll, BtnNotOver, BtnNotOverAll}) {
        fixed->setFixedWidth(ButtonWidth);
        buttons->addWidget(fixed);
    }
    // The stretch gives this button the rest of the row: 432 less four widths of 80 and four gaps
    // of 8 leaves 80.
    buttons->addWidget(BtnCancel, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(LabelHint, 1);
    layout->addLayout(buttons);

    connect(BtnOver, &QPushButton::clicked, this, [this] { choose(TOverwriteChoice::ocOverwrite, Accepted); });
    connect(BtnOverAll, &QPushButton::clicked, this, [this] { choose(TOverwriteChoice::ocOverwriteAll, Accepted); });
    connect(BtnNotOver, &QPushButton::clicked, this, [this] { choose(TOverwriteChoice::ocSkip, Accepted); });
    connect(BtnNotOverAll, &QPushButton::clicked, this, [this] { choose(TOverwriteChoice::ocSkipAll, Accepted); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { choose(TOverwriteChoice::ocAsk, Rejected); });
}

void TFmHintDlg::setPath(const QString &path)
{
    LabelHint->setText(tr("文件“%1”已经存在，请选择下面操作。").arg(QDir::toNativeSeparators(path)));
}

void TFmHintDlg::choose(TOverwriteChoice choice, DialogCode result)
{
    // Set before done, which ends the dialog's exec: the caller reads it right afterwards.
    OverwriteChoice = choice;
    done(result);
}

} // namespace arkelo
