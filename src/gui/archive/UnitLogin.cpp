/*
 * Asks for the password of one given archive and closes with OK only when that password passes the
 * check. The path is kept twice over: FArchivesFileName holds it unchanged for the check, while
 * the label shows a shortened, wrappable form. BtnOkClick derives keys from the entry, tests them
 * against the archive and publishes them in m_keys on success. After a failure the dialog stays
 * open, with no count of attempts.
 */
#include "UnitLogin.h"

#include "PasswordField.h"

#include "core/archive/ArchiveFile.h"
#include "gui/common/Dialogs.h"
#include "gui/common/PlainText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkelo {

namespace {

// Used both as the label's width and as the basis for shortening the path, so the two stay in
// step.
constexpr int LabelWidth = 340;

// The path shortened in the middle to fit two lines, with break chances after each folder
// separator so that the label can wrap it.
QString wrappablePath(const QString &path, const QFontMetrics &metrics)
{
    // The budget is two label lines less four average characters, because a line that breaks at a
    // separator is rarely full. With an average width of 7 pixels that is 680 - 28 = 652.
    QString shown = metrics.elidedText(path, Qt::ElideMiddle, 2 * LabelWidth - metrics.averageCharWidth() * 4);
    // The zero-width space goes in after the shortening, so it plays no part in the measuring. It
    // makes the result fit for display only, since it no longer equals the path.
    shown.replace(u'/', QStringLiteral("/\u200B"));
    shown.replace(u'\\', QStringLiteral("\\\u200B"));
    return shown;
}

} // namespace

TFmLogin::TFmLogin(const QString &archiveFileName, QWidget *parent)
    : QDialog(parent), FArchivesFileName(archiveFileName)
{
    setObjectName(QStringLiteral("FmLogin"));
    setWindowTitle(tr("打开加密档案"));

    LabelFileName = new QLabel(this);
    LabelFileName->setObjectName(QStringLiteral("LabelFileName"));
    LabelFileName->setWordWrap(true);
    // A fixed width makes the wrapping match the width assumed by wrappablePath.
    LabelFileName->setFixedWidth(LabelWidth);
    // A palette rather than a style sheet, which would have the dialog build a style of its
    // own: as much work as all the rest of the dialog.
    QPalette labelPalette = LabelFileName->palette();
    labelPalette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    LabelFileName->setPalette(labelPalette);
    // A file name may contain "<" or "&"; plain text keeps the label from reading it as markup.
    LabelFileName->setTextFormat(Qt::PlainText);
    LabelFileName->setText(wrappablePath(archiveFileName, LabelFileName->fontMetrics()));
    // Gives the full path, which the label may have shortened.
    LabelFileName->setToolTip(PlainToolTip(archiveFileName));

    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    LimitPasswordField(EditPassword);
    EditPassword->setPlaceholderText(tr("密码"));
    CheckBox1 = new QCheckBox(tr("显示密码"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    BtnOk = new QPushButton(tr("确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(tr("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelFileName);
    layout->addSpacing(6);
    layout->addWidget(new QLabel(tr("请输入上面加密档案密码%1：").arg(PasswordLimitText()), this));
    layout->addWidget(EditPassword);
    layout->addWidget(CheckBox1);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog takes its size from the layout, so a path wrapped onto a second line makes it
    // taller.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtnOk, &QPushButton::clicked, this, &TFmLogin::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool shown) {
        EditPassword->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    EditPassword->setFocus();
}

// An empty entry is answered first, without deriving keys or reading the archive.
void TFmLogin::BtnOkClick()
{
    if (EditPassword->text().isEmpty()) {
        ShowInformation(this, MsgCaption::HintInfo, tr("请输入加密档案密码。"));
        EditPassword->setFocus();
        return;
    }
    // Held locally until the check passes, so a wrong password never reaches m_keys.
    std::shared_ptr<const ArchiveKeys> keys = KeysOfPassword(EditPassword->text());
    if (CheckArchivePassword({FArchivesFileName, keys})) {
        m_keys = std::move(keys);
        accept();
        return;
    }
    ShowInformation(this, MsgCaption::HintInfo, tr("加密档案密码错误，请重新输入。"));
    // The entry is kept but selected: typing replaces it, and it can still be corrected after
    // showing the password.
    EditPassword->setFocus();
    EditPassword->selectAll();
}

} // namespace arkelo
