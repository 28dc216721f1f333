#pragma once

// TFmNewArchive: names a new archive and takes its password twice. On OK it writes the new
// archive itself; the dialog closes with OK only when the archive was written.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace arkelo {

class TFmNewArchive final : public QDialog {
    Q_OBJECT
public:
    explicit TFmNewArchive(QWidget *parent = nullptr);

    void setFileName(const QString &path);
    QString fileName() const;
    QString password() const;

    QLineEdit *LEditFilename;
    QPushButton *BtnSaveAs;
    QLineEdit *LEditPassword;
    QLineEdit *LEditConfirmPassword;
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
};

} // namespace arkelo
