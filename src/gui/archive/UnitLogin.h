#pragma once

// TFmLogin: asks for the password of the archive FArchivesFileName and closes with OK only
// once the password passes the archive's check.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkelo {

class TFmLogin final : public QDialog {
    Q_OBJECT
public:
    explicit TFmLogin(const QString &archiveFileName, QWidget *parent = nullptr);

    QString password() const;

    QString FArchivesFileName;
    QLabel *LabelFileName;
    QLineEdit *EditPassword;
    QCheckBox *CheckBox1;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

private:
    void BtnOkClick();
};

} // namespace arkelo
