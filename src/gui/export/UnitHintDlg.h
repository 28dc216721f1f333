#pragma once

// TFmHintDlg: the overwrite prompt of a folder or multi-item decrypt job, asked when a file
// the job is about to write already exists. Each button sets OverwriteChoice and closes the
// dialog; only "取消解密" and the title bar's close end it without OK, and the job then stops.

#include "core/export/DecryptJob.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace arkelo {

class TFmHintDlg final : public QDialog {
    Q_OBJECT
public:
    explicit TFmHintDlg(QWidget *owner);

    // The question for the existing file `path`.
    void setPath(const QString &path);

    QLabel *LabelHint;
    QPushButton *BtnOver;
    QPushButton *BtnOverAll;
    QPushButton *BtnNotOver;
    QPushButton *BtnNotOverAll;
    QPushButton *BtnCancel;

    // What the last button set; the title bar's close leaves it as it was.
    TOverwriteChoice OverwriteChoice = TOverwriteChoice::ocAsk;

private:
    void choose(TOverwriteChoice choice, DialogCode result);
};

} // namespace arkelo
