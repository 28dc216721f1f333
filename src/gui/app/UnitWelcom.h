#pragma once

// The welcome dialog: an introduction, "do not show again", and the ways in (create or open
// an archive, later, help). The create and open buttons run the main window's sequences with
// this dialog as owner; each reports whether its first dialog was confirmed, which closes the
// welcome dialog. Below the buttons, the recent archives (when there are any): activating one
// runs the open of that archive.

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTextBrowser;

namespace arkelo {

class TFmWelcom final : public QDialog {
    Q_OBJECT
public:
    using Sequence = std::function<bool(QWidget *owner)>;
    using OpenPath = std::function<bool(QWidget *owner, const QString &path)>;

    TFmWelcom(Sequence createArchive, Sequence openArchive, QWidget *parent = nullptr);

    // The recent archives' paths, newest first, and the open that each runs.
    void setRecentArchives(const QStringList &paths, OpenPath openPath);

    bool doNotDisplay() const;
    void setDoNotDisplay(bool value);

    static QString helpText();

private:
    void BtnCreateClick();
    void BtnOpenClick();
    void BtnHelpClick();
    void ListRecentActivated();

    Sequence m_createArchive;
    Sequence m_openArchive;
    OpenPath m_openPath;
    QTextBrowser *RichEditIntro;
    QCheckBox *CheckBoxDoNotDisplay;
    QLabel *LabelRecent;
    QListWidget *ListRecent;
    QPushButton *BtnCreate;
    QPushButton *BtnOpen;
    QPushButton *BtnLater;
    QPushButton *BtnHelp;
};

} // namespace arkelo
