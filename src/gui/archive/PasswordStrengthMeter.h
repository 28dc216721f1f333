#pragma once

// Under a new password: how long an offline attack on a copy of the archive would take, with
// a warning below the safe level (never a refusal), and a 生成 button that fills in a random
// password and offers to copy it.

#include "core/crypto/PasswordStrength.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace arkelo {

// "约需 3 小时" and the like, for the time an offline attack needs.
QString OfflineAttackTimeText(double seconds);
// The line the meter shows for a password's strength.
QString PasswordStrengthText(const PasswordStrength &strength);

class TPasswordStrengthMeter final : public QWidget {
    Q_OBJECT
public:
    // Follows `password` as it is typed; a generated password goes into `password` and
    // `confirmation` both.
    TPasswordStrengthMeter(QLineEdit *password, QLineEdit *confirmation, QWidget *parent = nullptr);

    QLabel *LblStrength;
    QPushButton *BtnGenerate;

    const PasswordStrength &strength() const { return m_strength; }

private:
    void passwordChanged(const QString &text);
    void BtnGenerateClick();

    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    PasswordStrength m_strength;
    QString m_generated;
};

} // namespace arkelo
