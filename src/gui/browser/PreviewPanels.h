#pragma once

// The preview panels that take the item list's place when an item is selected: the photo
// with its button bar, the video or audio preview picture with its play buttons, the text,
// and the empty panel for other items. They only show what the main window gives them and
// report the user's commands as signals.

#include "gui/common/TextDocument.h"

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QWidget>

class QAction;
class QCheckBox;
class QMenu;
class QTextEdit;
class QToolButton;

namespace arkelo {

// A picture shown centred, scaled down in proportion when it does not fit.
class TPictureBox final : public QWidget {
    Q_OBJECT
public:
    explicit TPictureBox(QWidget *parent = nullptr);
    void setPixmap(const QPixmap &pixmap);
    const QPixmap &pixmap() const { return m_pixmap; }
    void clear() { setPixmap({}); }

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QPixmap m_pixmap;
};

class TPanelImage final : public QFrame {
    Q_OBJECT
public:
    explicit TPanelImage(QWidget *parent = nullptr);

    // The photo as decoded; rotation, copying and viewing work on it, and are disabled
    // while it is null.
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    void rotate(bool clockwise);
    // Whether the picture stands as it was given, not turned.
    bool upright() const { return m_quarterTurns == 0; }
    void setNavigation(bool previous, bool next);

    TPictureBox *ImagePhoto;
    QWidget *PanelImageButton;
    QToolButton *SBtnPrevious;
    QToolButton *SBtnNext;
    QToolButton *SBtnRotateCounterclockwise;
    QToolButton *SBtnRotateClockwise;
    QToolButton *SBtnCopyImage;
    QMenu *PopupMenuImage;

Q_SIGNALS:
    void previousRequested();
    void nextRequested();
    void viewRequested();
    void decryptRequested();

private:
    QImage m_image;
    int m_quarterTurns = 0;  // clockwise, 0 to 3
};

class TPanelVideo final : public QFrame {
    Q_OBJECT
public:
    explicit TPanelVideo(QWidget *parent = nullptr);
    void setPicture(const QPixmap &pixmap);

    QWidget *Panel5;
    TPictureBox *ImageVideoIcon;
    QToolButton *SBtnVideoPlay;
    QToolButton *SBtnVideoPlay1;
    QMenu *PopupMenuVideo;

Q_SIGNALS:
    void playRequested();
    void decryptRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The text panel: a read-only view of a text item with its copy button, word-wrap box and
// pop-up menu, and saving of the shown text in an encoding the user picks.
class TPanelText final : public QFrame {
    Q_OBJECT
public:
    explicit TPanelText(QWidget *parent = nullptr);
    // Shows the bytes of a text item: an RTF document formatted, anything else as plain text
    // in the encoding its byte-order mark names, else UTF-8 when it is valid UTF-8, else GBK.
    void loadContent(const QByteArray &content);
    // Shows a document made for the panel elsewhere (MakeTextDocument in documentFont()).
    void showDocument(TextDocumentPtr document);
    QFont documentFont() const;
    // While the item's text is still being read there is no text to decrypt to a file yet.
    void setLoading(bool loading) { m_loading = loading; }
    void clear();
    QString text() const;
    // The name of the item shown, which saving suggests for the file.
    void setItemName(const QString &name) { m_itemName = name; }

    void RichEdit1SelectionChange();
    void PopupMenuTextPopup();
    void MnCopyTextToClipboardClick();
    void MnSelectAllTextClick();
    void CheckBox1Click();
    // Asks for a file and an encoding and writes the whole shown text there.
    void MnDecryptTextToFileClick();

    QTextEdit *RichEdit1;
    QWidget *Panel3;
    QToolButton *SBtnCopyText;
    QCheckBox *CheckBox1;
    QMenu *PopupMenuText;
    QAction *MnDecryptTextToFile;
    QAction *MnCopyTextToClipboard;
    QAction *MnSelectAllText;

private:
    // The name a save suggests: the item's, in the folder saved to last.
    QString suggestedFileName() const;

    // SaveTextFileDialog1 remembers its last folder and encoding (UTF-8 at first).
    QString m_itemName;
    QString m_saveFolder;
    int m_saveEncoding = int(TextEncoding::Utf8);
    bool m_loading = false;
};

} // namespace arkelo
