#pragma once

// TFmNewArchive: names a new archive and takes its password twice. On OK it writes the new
// archive itself; the dialog closes with OK only when the archive was written.

#include "core/archive/ArchiveRef.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace arkelo {
class TPasswordStrengthMeter;
}

namespace arkelo {

class TFmNewArchive final : public QDialog {
    Q_OBJECT
public:
    explicit TFmNewArchive(QWidget *parent = nullptr);

    void setFileName(const QString &path);
    QString fileName() const;
    // The keys of the new archive, once the dialog was accepted.
    std::shared_ptr<const ArchiveKeys> keys() const { return m_keys; }

    QLineEdit *LEditFilename;
    QPushButton *BtnSaveAs;
    QLineEdit *LEditPassword;
    QLineEdit *LEditConfirmPassword;
    TPasswordStrengthMeter *Strength;
    QCheckBox *CheckBoxShowPswd;
    QPushButton *BtnOk;
    QPushButton *BtnCancel;

    // The save dialog's request, shared with the main window's create command.
    static struct FileRequest saveRequest(const QString &directory, const QString &fileName);

private:
    void BtnSaveAsClick();
    void BtnOkClick();
    void CheckBoxShowPswdClick();

    QString m_fileName;
    std::shared_ptr<const ArchiveKeys> m_keys;
};

} // namespace arkelo
