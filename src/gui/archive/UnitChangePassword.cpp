/*
 * Takes the old password and a new one twice, and turns the new one into keys without touching the
 * archive. BtnOkClick runs its tests in a fixed order, and the first that fails warns, empties the
 * field concerned and leaves the dialog open. Only when all have passed is m_newKeys set and the
 * dialog accepted, so newKeys() stays null after a cancel.
 */
#include "UnitChangePassword.h"

#include "PasswordField.h"
#include "PasswordStrengthMeter.h"

#include "core/archive/ArchiveRef.h"
#include "gui/common/Dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkelo {

// `current` must not be null: BtnOkClick reads its digest without a test.
TFmChangePassword::TFmChangePassword(std::shared_ptr<const ArchiveKeys> current, QWidget *parent)
    : QDialog(parent), m_current(std::move(current))
{
    setObjectName(QStringLiteral("FmChangePassword"));
    setWindowTitle(tr("修改密码"));

    LEditOldPassword = new QLineEdit(this);
    LEditOldPassword->setObjectName(QStringLiteral("LEditOldPassword"));
    LEditPassword = new QLineEdit(this);
    LEditPassword->setObjectName(QStringLiteral("LEditPassword"));
    LEditConfirmPassword = new QLineEdit(this);
    LEditConfirmPassword->setObjectName(QStringLiteral("LEditConfirmPassword"));
    // Also puts the fields in password mode, which matches the check box starting unchecked.
    for (QLineEdit *field : {LEditOldPassword, LEditPassword, LEditConfirmPassword})
        LimitPasswordField(field);
    CheckBoxShowPswd = new QCheckBox(tr("显示密码"), this);
    CheckBoxShowPswd->setObjectName(QStringLiteral("CheckBoxShowPswd"));

    BtnOk = new QPushButton(tr("修改密码"), this);
    BtnOk->setMinimumWidth(BtnOk->sizeHint().width() + 16);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(tr("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Keeps Return on the default button even when the focus is on cancel.
    BtnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("原密码："), this), 0, 0);
    grid->addWidget(LEditOldPassword, 0, 1);
    grid->addWidget(new QLabel(tr("新密码%1：").arg(PasswordLimitText()), this), 1, 0);
    grid->addWidget(LEditPassword, 1, 1);
    grid->addWidget(new QLabel(tr("确认新密码："), this), 2, 0);
    grid->addWidget(LEditConfirmPassword, 2, 1);
    // Created after both fields because the meter's constructor connects to the new password field
    // and reads its text.
    Strength = new TPasswordStrengthMeter(LEditPassword, LEditConfirmPassword, this);
    Strength->setObjectName(QStringLiteral("Strength"));
    grid->addWidget(Strength, 3, 1);
    grid->addWidget(CheckBoxShowPswd, 4, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 260);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint, so the user cannot resize it and it adapts when
    // the strength text changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtnOk, &QPushButton::clicked, this, &TFmChangePassword::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBoxShowPswd, &QCheckBox::toggled, this, &TFmChangePassword::CheckBoxShowPswdClick);
    LEditOldPassword->setFocus();
}

// One check box governs all three fields. Only the display changes; the text entered is kept.
void TFmChangePassword::CheckBoxShowPswdClick()
{
    const auto mode = CheckBoxShowPswd->isChecked() ? QLineEdit::Normal : QLineEdit::Password;
    for (QLineEdit *field : {LEditOldPassword, LEditPassword, LEditConfirmPassword})
        field->setEchoMode(mode);
}

// Emptying the new password field also blanks the strength line, because the meter follows that
// field's changes.
void TFmChangePassword::refuse(QLineEdit *field, const QString &text)
{
    ShowWarning(this, MsgCaption::Info, text);
    field->clear();
    field->setFocus();
}

// The old password is tested first, so nothing is said about the new one until the user has proved
// knowledge of the current one. The entry is converted to keys and compared by digest, as the
// dialog is given keys and not the password text.
void TFmChangePassword::BtnOkClick()
{
    // The digest is what the archive's header keeps of its password.
    if (KeysOfPassword(LEditOldPassword->text())->digest() != m_current->digest())
        return refuse(LEditOldPassword, tr("原密码不正确，请重新输入。"));
    if (LEditPassword->text().isEmpty())
        return refuse(LEditPassword, tr("新密码不能为空，请输入一个密码。"));
    // Covers an empty confirmation too, since the new password is known to be non-empty here. This
    // field is emptied here and the confirmation by refuse, so neither half of a mismatched pair
    // remains.
    if (LEditPassword->text() != LEditConfirmPassword->text()) {
        LEditPassword->clear();
        return refuse(LEditConfirmPassword, tr("新密码和确认密码不一致，请重新输入。"));
    }
    // Derived from the new password only after it matched its confirmation, and stored just before
    // the dialog closes.
    m_newKeys = KeysOfPassword(LEditPassword->text());
    accept();
}

} // namespace arkelo
