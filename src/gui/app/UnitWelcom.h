#pragma once

// The welcome dialog: an introduction, "do not show again", and the ways in (create or open
// an archive, later, help). The create and open buttons run the main window's sequences with
// this dialog as owner; each reports whether its first dialog was confirmed, which closes the
// welcome dialog.

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class QTextBrowser;

namespace arkelo {

class TFmWelcom final : public QDialog {
    Q_OBJECT
public:
    using Sequence = std::function<bool(QWidget *owner)>;

    TFmWelcom(Sequence createArchive, Sequence openArchive, QWidget *parent = nullptr);

    bool doNotDisplay() const;
    void setDoNotDisplay(bool value);

    static QString helpText();

private:
    void BtnCreateClick();
    void BtnOpenClick();
    void BtnHelpClick();

    Sequence m_createArchive;
    Sequence m_openArchive;
    QTextBrowser *RichEditIntro;
    QCheckBox *CheckBoxDoNotDisplay;
    QPushButton *BtnCreate;
    QPushButton *BtnOpen;
    QPushButton *BtnLater;
    QPushButton *BtnHelp;
};

} // namespace arkelo
