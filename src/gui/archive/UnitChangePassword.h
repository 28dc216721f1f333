#pragma once

// TFmChangePassword: the open archive's password, then the new one twice with its strength.
// It checks the old password against the archive's keys and accepts only a new one that
// follows the password rules; the change itself is the caller's (TFmRewrite).

#include "core/crypto/ArchiveKeys.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace arkelo {

class TPasswordStrengthMeter;

class TFmChangePassword final : public QDialog {
    Q_OBJECT
public:
    // `current`: the keys the archive is open with.
    explicit TFmChangePassword(std::shared_ptr<const ArchiveKeys> current, QWidget *parent = nullptr);

    // The keys of the new password, once the dialog was accepted.
    std::shared_ptr<const ArchiveKeys> newKeys() const { return m_newKeys; }

    QLineEdit *LEditOldPassword;
    QLineEdit *LEditPassword;
    QLineEdit *LEditConfirmPassword;
    TPasswordStrengthMeter *Strength;
    QCheckBox *CheckBoxShowPswd;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

private:
    void BtnOkClick();
    void CheckBoxShowPswdClick();
    // Warns, empties the field and puts the focus there.
    void refuse(QLineEdit *field, const QString &text);

    std::shared_ptr<const ArchiveKeys> m_current;
    std::shared_ptr<const ArchiveKeys> m_newKeys;
};

} // namespace arkelo
