/*
 * Collects a path and a password entered twice, then creates the archive on disk from inside the
 * OK handler. The path enters through setFileName, called by the owner or after a choice in the
 * save dialog, and is read back through fileName() wherever it is needed. BtnOkClick validates the
 * passwords, derives the keys and writes the file; only then does it publish the keys and accept.
 * A failed write leaves the dialog open with its entries intact.
 */
#include "UnitCreateEncryptedArchive.h"

#include "PasswordField.h"
#include "PasswordStrengthMeter.h"

#include "core/archive/ArchiveFile.h"
#include "gui/common/Dialogs.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkelo {

namespace {
}

// The values are given by position, so their order must follow FileRequest's own. Being static, it
// can be used before any dialog exists.
FileRequest TFmNewArchive::saveRequest(const QString &directory, const QString &fileName)
{
    return {tr("保存到"), tr("加密档案(*.lkbx)"), QStringLiteral("lkbx"), directory, fileName};
}

TFmNewArchive::TFmNewArchive(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FmNewArchive"));
    setWindowTitle(tr("创建加密档案"));

    LEditFilename = new QLineEdit(this);
    LEditFilename->setObjectName(QStringLiteral("LEditFilename"));
    // Read-only, so the user can change the path only through the save dialog and the text shown
    // cannot drift from m_fileName.
    LEditFilename->setReadOnly(true);
    BtnSaveAs = new QPushButton(tr("另存为..."), this);
    BtnSaveAs->setObjectName(QStringLiteral("BtnSaveAs"));
    // Return in a password field should create the archive, not open the save dialog.
    BtnSaveAs->setAutoDefault(false);

    LEditPassword = new QLineEdit(this);
    LEditPassword->setObjectName(QStringLiteral("LEditPassword"));
    LEditConfirmPassword = new QLineEdit(this);
    LEditConfirmPassword->setObjectName(QStringLiteral("LEditConfirmPassword"));
    // Sets the length limit and hides the text, in step with the unchecked check box.
    for (QLineEdit *field : {LEditPassword, LEditConfirmPassword})
        LimitPasswordField(field);
    CheckBoxShowPswd = new QCheckBox(tr("显示密码"), this);
    CheckBoxShowPswd->setObjectName(QStringLiteral("CheckBoxShowPswd"));

    BtnOk = new QPushButton(tr("创建加密档案"), this);
    BtnOk->setMinimumWidth(BtnOk->sizeHint().width() + 16);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnCancel = new QPushButton(tr("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("加密档案文件名："), this), 0, 0);
    grid->addWidget(LEditFilename, 0, 1);
    grid->addWidget(BtnSaveAs, 0, 2);
    grid->addWidget(new QLabel(tr("密码%1：").arg(PasswordLimitText()), this), 1, 0);
    grid->addWidget(LEditPassword, 1, 1);
    grid->addWidget(new QLabel(tr("确认密码："), this), 2, 0);
    grid->addWidget(LEditConfirmPassword, 2, 1);
    // Needs both password fields to exist: its constructor connects to the first, and its generate
    // button later fills both.
    Strength = new TPasswordStrengthMeter(LEditPassword, LEditConfirmPassword, this);
    Strength->setObjectName(QStringLiteral("Strength"));
    // Spans columns 1 and 2, so the strength text can also use the width below the save button.
    grid->addWidget(Strength, 3, 1, 1, 2);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BtnSaveAs, &QPushButton::clicked, this, &TFmNewArchive::BtnSaveAsClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFmNewArchive::BtnOkClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(CheckBoxShowPswd, &QCheckBox::toggled, this, &TFmNewArchive::CheckBoxShowPswdClick);
    // The path cannot be typed, so the password is the first thing to enter.
    LEditPassword->setFocus();
}

// Stores the path without checking it; whether it can be written shows only when BtnOkClick
// creates the archive.
void TFmNewArchive::setFileName(const QString &path)
{
    // The field only shows the path: a line edit cuts what exceeds its maximum length.
    m_fileName = path;
    LEditFilename->setText(path);
}

QString TFmNewArchive::fileName() const
{
    return m_fileName;
}

// Starts from the current choice: "/a/b.lkbx" opens the save dialog in "/a" with "b.lkbx"
// proposed. An empty answer means nothing was chosen and keeps the old path.
void TFmNewArchive::BtnSaveAsClick()
{
    const QFileInfo current(fileName());
    const QString chosen = Dialogs::current().saveFileName(this, saveRequest(current.absolutePath(), current.fileName()));
    if (!chosen.isEmpty())
        setFileName(chosen);
}

// Switches both fields together so that the two entries can be compared by eye.
void TFmNewArchive::CheckBoxShowPswdClick()
{
    const auto mode = CheckBoxShowPswd->isChecked() ? QLineEdit::Normal : QLineEdit::Password;
    LEditPassword->setEchoMode(mode);
    LEditConfirmPassword->setEchoMode(mode);
}

// The empty tests come before the comparison because two empty fields are equal and would pass it.
void TFmNewArchive::BtnOkClick()
{
    if (LEditPassword->text().isEmpty()) {
        ShowWarning(this, MsgCaption::Info, tr("密码不能为空，请输入一个密码。"));
        LEditPassword->setFocus();
        return;
    }
    // A separate case from the mismatch below, so the password already typed is kept and only the
    // confirmation has to be entered.
    if (LEditConfirmPassword->text().isEmpty()) {
        ShowWarning(this, MsgCaption::Info, tr("确认密码不能为空，请输入确认密码。"));
        LEditConfirmPassword->setFocus();
        return;
    }
    // Hidden text does not show which entry was mistyped, so both are emptied and entry restarts
    // at the first.
    if (LEditPassword->text() != LEditConfirmPassword->text()) {
        ShowWarning(this, MsgCaption::Info, tr("密码和确认密码不一致，请重新输入密码。"));
        LEditPassword->clear();
        LEditConfirmPassword->clear();
        LEditPassword->setFocus();
        return;
    }
    // Local to this handler and discarded when it returns; the dialog hands out only the path and
    // the keys.
    ArchiveTree TreeViewCreate;
    std::shared_ptr<const ArchiveKeys> keys = KeysOfPassword(LEditPassword->text());
    // The braces take a copy of the shared pointer, so `keys` is still valid for the move below.
    if (!CreateArchive({fileName(), keys}, TreeViewCreate, ExistingFile::Replace).ok()) {
        // Returns before m_keys is set. The passwords stay in their fields, so another file name
        // and OK are enough for a new attempt.
        ShowWarning(this, MsgCaption::Info, tr("创建加密档案失败，请重新设置加密档案文件名。"));
        return;
    }
    ShowInformation(this, MsgCaption::Info,
                    tr("加密档案创建完成，请务必牢记您的密码，一旦忘记密码，我们也无法为您取回。\r\n\r\n加密档案文件名: ")
                        + fileName());
    // Set only once the file is written, so keys() is null unless creation succeeded.
    m_keys = std::move(keys);
    accept();
}

} // namespace arkelo
