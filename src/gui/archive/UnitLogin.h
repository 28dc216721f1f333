#pragma once

// TFmLogin: asks for the password of the archive FArchivesFileName and closes with OK only
// once the password passes the archive's check.

#include "core/archive/ArchiveRef.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace arkelo {

class TFmLogin final : public QDialog {
    Q_OBJECT
public:
    explicit TFmLogin(const QString &archiveFileName, QWidget *parent = nullptr);

    // The keys of the password that opened the archive, once the dialog was accepted.
    std::shared_ptr<const ArchiveKeys> keys() const { return m_keys; }

    QString FArchivesFileName;
    QLabel *LabelFileName;
    QLineEdit *EditPassword;
    QCheckBox *CheckBox1;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

private:
    void BtnOkClick();

    std::shared_ptr<const ArchiveKeys> m_keys;
};

} // namespace arkelo
