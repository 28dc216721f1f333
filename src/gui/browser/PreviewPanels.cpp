/*
 * Builds the photo, video and text panels that show the selected item, with their button bars and
 * pop-up menus. Commands that concern the item itself leave as signals, while turning and copying
 * a photo, and copying, wrapping and saving text, are handled here. The photo panel keeps one
 * image that display, rotation and copying share, so a turned photo is also copied turned. The
 * text panel keeps its content only in the editor's document; copying and saving read it back
 * through ShownText, since long lines may be stored there in pieces. Each constructor wires the
 * controls, and the photo and text panels end theirs by applying their starting state.
 */
#include "PreviewPanels.h"

#include "core/export/SafeName.h"
#include "gui/common/Dialogs.h"
#include "gui/common/LinePieces.h"
#include "gui/common/PanelGlyphs.h"
#include "gui/common/PictureLoader.h"
#include "gui/common/TextDecoding.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace arkelo {

namespace {

// The icon takes five eighths of the button's side: 20 pixels in a button of 32, 15 in one of 24,
// 50 in one of 80. The object name is set from `name`, and the parent owns the button.
QToolButton *speedButton(QWidget *parent, const char *name, const QString &hint, Glyph glyph, int size = 32)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIcon(GlyphIcon(glyph));
    button->setIconSize(QSize(size * 5 / 8, size * 5 / 8));
    button->setFixedSize(size, size);
    return button;
}

// Copies and drags a long line shown in pieces as the one line it is.
class TextPanelEdit final : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    // The editor calls this for both copy and drag. A document without pieces keeps Qt's own data,
    // formatting included; one with pieces yields plain text only, because the default would put a
    // break at every cut.
    QMimeData *createMimeDataFromSelection() const override
    {
        if (!HasLinePieces(*document()))
            return QTextEdit::createMimeDataFromSelection();
        const QTextCursor cursor = textCursor();
        auto *mime = new QMimeData;
        mime->setText(ShownText(*document(), cursor.selectionStart(), cursor.selectionEnd()));
        return mime;
    }
};

} // namespace

TPictureBox::TPictureBox(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(16, 16);
}

void TPictureBox::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

// Draws nothing but the widget's background while there is no picture. A picture that fits keeps
// its natural size and is never enlarged.
void TPictureBox::paintEvent(QPaintEvent *)
{
    if (m_pixmap.isNull())
        return;
    // Sizes are in device-independent pixels, so a pixmap with a higher pixel ratio is measured in
    // the same units as the widget. A picture of 800 by 600 in a box of 400 by 400 becomes 400 by
    // 300 and is drawn at (0, 50).
    const QSizeF natural = m_pixmap.deviceIndependentSize();
    QSizeF shown = natural;
    if (natural.width() > width() || natural.height() > height())
        shown = natural.scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The source rectangle is in the pixmap's real pixels, unlike the target, so the whole picture
    // is drawn at any pixel ratio.
    painter.drawPixmap(target, m_pixmap, QRectF(m_pixmap.rect()));
}

// Emitted with or without a picture; the receiver decides whether an empty box matters.
void TPictureBox::mouseDoubleClickEvent(QMouseEvent *)
{
    Q_EMIT doubleClicked();
}

TPanelImage::TPanelImage(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelImage"));
    ImagePhoto = new TPictureBox(this);
    ImagePhoto->setObjectName(QStringLiteral("ImagePhoto"));
    ImagePhoto->setContextMenuPolicy(Qt::CustomContextMenu);

    PanelImageButton = new QWidget(this);
    PanelImageButton->setObjectName(QStringLiteral("PanelImageButton"));
    SBtnPrevious = speedButton(PanelImageButton, "SBtnPrevious", tr("上一个"), Glyph::Previous);
    SBtnNext = speedButton(PanelImageButton, "SBtnNext", tr("下一个"), Glyph::Next);
    SBtnRotateCounterclockwise = speedButton(PanelImageButton, "SBtnRotateCounterclockwise",
                                             tr("逆时针旋转90度"), Glyph::RotateLeft);
    SBtnRotateClockwise = speedButton(PanelImageButton, "SBtnRotateClockwise", tr("顺时针旋转90度"),
                                      Glyph::RotateRight);
    SBtnCopyImage = speedButton(PanelImageButton, "SBtnCopyImage", tr("复制到粘贴板"), Glyph::Copy);

    // Stretches on both sides keep the five buttons (160 pixels) centred in the bar.
    auto *bar = new QHBoxLayout(PanelImageButton);
    bar->setContentsMargins(0, 2, 0, 2);
    bar->setSpacing(0);
    bar->addStretch();
    for (QToolButton *button : {SBtnPrevious, SBtnNext, SBtnRotateCounterclockwise, SBtnRotateClockwise, SBtnCopyImage})
        bar->addWidget(button);
    bar->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ImagePhoto, 1);
    layout->addWidget(PanelImageButton);

    PopupMenuImage = new QMenu(this);
    PopupMenuImage->setObjectName(QStringLiteral("PopupMenuImage"));
    QAction *view = PopupMenuImage->addAction(tr("查看(&V)..."));
    view->setObjectName(QStringLiteral("MnViewImage"));
    QAction *decrypt = PopupMenuImage->addAction(tr("解密(&D)..."));
    decrypt->setObjectName(QStringLiteral("MnDecryptImage"));
    QAction *copy = PopupMenuImage->addAction(tr("复制(&C)"));
    copy->setObjectName(QStringLiteral("MnCopyImage"));

    connect(SBtnPrevious, &QToolButton::clicked, this, &TPanelImage::previousRequested);
    connect(SBtnNext, &QToolButton::clicked, this, &TPanelImage::nextRequested);
    connect(SBtnRotateCounterclockwise, &QToolButton::clicked, this, [this] { rotate(false); });
    connect(SBtnRotateClockwise, &QToolButton::clicked, this, [this] { rotate(true); });
    connect(SBtnCopyImage, &QToolButton::clicked, this, [this] { CopyBitmapToClipboard(m_image); });
    connect(copy, &QAction::triggered, this, [this] { CopyBitmapToClipboard(m_image); });
    connect(view, &QAction::triggered, this, &TPanelImage::viewRequested);
    connect(decrypt, &QAction::triggered, this, &TPanelImage::decryptRequested);
    // The menu's view entry is disabled without a picture, but a double click still arrives from
    // an empty box, so the same condition is tested here.
    connect(ImagePhoto, &TPictureBox::doubleClicked, this, [this] {
        if (!m_image.isNull())
            Q_EMIT viewRequested();
    });
    connect(ImagePhoto, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenuImage->popup(ImagePhoto->mapToGlobal(pos)); });
    // Puts the panel in its no-picture state at once, which disables turning, copying and viewing
    // until a photo is given.
    setImage({});
}

// Each new image restarts the turn count, so upright() is true again even if the photo before it
// was left turned. The previous and next buttons are not touched; setNavigation sets those.
void TPanelImage::setImage(const QImage &image)
{
    m_image = image;
    m_quarterTurns = 0;
    ImagePhoto->setPixmap(QPixmap::fromImage(image));
    // Without a picture there is nothing to view, turn or copy.
    for (QToolButton *button : {SBtnRotateCounterclockwise, SBtnRotateClockwise, SBtnCopyImage})
        button->setEnabled(!image.isNull());
    // Decrypting concerns the item rather than its picture, so it stays available when there is
    // none to show. The entry is recognised by the object name given in the constructor, and the
    // two must stay the same.
    for (QAction *entry : PopupMenuImage->actions())
        entry->setEnabled(!image.isNull() || entry->objectName() == u"MnDecryptImage");
}

// Turns m_image itself, not just the pixmap on screen, so later copies and turns start from what
// the user sees.
void TPanelImage::rotate(bool clockwise)
{
    RotateGraphic(m_image, clockwise ? RotateDirection::RotateRight : RotateDirection::RotateLeft);
    // Adding 3 modulo 4 is one step back without going negative: a counterclockwise turn from 0
    // gives 3, and a clockwise one from there gives (3 + 1) % 4 = 0, upright again.
    m_quarterTurns = (m_quarterTurns + (clockwise ? 1 : 3)) % 4;
    ImagePhoto->setPixmap(QPixmap::fromImage(m_image));
}

void TPanelImage::setNavigation(bool previous, bool next)
{
    SBtnPrevious->setEnabled(previous);
    SBtnNext->setEnabled(next);
}

// Panel5 gets no layout, because the play button has to lie over the picture and a layout would
// put them side by side; eventFilter places both instead.
TPanelVideo::TPanelVideo(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelVideo"));
    Panel5 = new QWidget(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    ImageVideoIcon = new TPictureBox(Panel5);
    ImageVideoIcon->setObjectName(QStringLiteral("ImageVideoIcon"));
    ImageVideoIcon->setContextMenuPolicy(Qt::CustomContextMenu);
    SBtnVideoPlay1 = speedButton(Panel5, "SBtnVideoPlay1", tr("播放"), Glyph::PlayLarge, 80);
    // Installed before Panel5 is laid out, so its first resize already positions the picture and
    // the button.
    Panel5->installEventFilter(this);

    auto *buttonBar = new QWidget(this);
    buttonBar->setObjectName(QStringLiteral("PanelVideoButton"));
    SBtnVideoPlay = speedButton(buttonBar, "SBtnVideoPlay", tr("播放"), Glyph::Play);
    auto *bar = new QHBoxLayout(buttonBar);
    bar->setContentsMargins(0, 2, 0, 2);
    bar->addStretch();
    bar->addWidget(SBtnVideoPlay);
    bar->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel5, 1);
    layout->addWidget(buttonBar);

    PopupMenuVideo = new QMenu(this);
    PopupMenuVideo->setObjectName(QStringLiteral("PopupMenuVideo"));
    QAction *play = PopupMenuVideo->addAction(tr("播放(&P)"));
    play->setObjectName(QStringLiteral("MnPlayVideo"));
    QAction *decrypt = PopupMenuVideo->addAction(tr("解密(&D)..."));
    decrypt->setObjectName(QStringLiteral("MnDecryptVideo"));

    connect(SBtnVideoPlay, &QToolButton::clicked, this, &TPanelVideo::playRequested);
    connect(SBtnVideoPlay1, &QToolButton::clicked, this, &TPanelVideo::playRequested);
    connect(ImageVideoIcon, &TPictureBox::doubleClicked, this, &TPanelVideo::playRequested);
    connect(play, &QAction::triggered, this, &TPanelVideo::playRequested);
    connect(decrypt, &QAction::triggered, this, &TPanelVideo::decryptRequested);
    connect(ImageVideoIcon, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenuVideo->popup(ImageVideoIcon->mapToGlobal(pos)); });
}

// A null pixmap leaves the area blank, but the play buttons keep working.
void TPanelVideo::setPicture(const QPixmap &pixmap)
{
    ImageVideoIcon->setPixmap(pixmap);
}

// Stands in for a layout on Panel5. With an area of 400 by 300 the button of 80 goes to (160,
// 110).
bool TPanelVideo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel5 && event->type() == QEvent::Resize) {
        // The picture fills the area; the large play button floats in its centre.
        ImageVideoIcon->setGeometry(Panel5->rect());
        SBtnVideoPlay1->move((Panel5->width() - SBtnVideoPlay1->width()) / 2,
                             (Panel5->height() - SBtnVideoPlay1->height()) / 2);
        SBtnVideoPlay1->raise();
    }
    // The event is not consumed here, so Panel5 still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

TPanelText::TPanelText(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelText"));
    RichEdit1 = new TextPanelEdit(this);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setAcceptRichText(false);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the viewport's width constant, so wrapped text is not laid
    // out anew when it grows past the panel's height.
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Replaces the editor's standard context menu with PopupMenuText.
    RichEdit1->setContextMenuPolicy(Qt::CustomContextMenu);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(32);
    SBtnCopyText = speedButton(Panel3, "SBtnCopyText", tr("复制到剪贴板"), Glyph::Copy, 24);
    // Nothing is selected yet, and selectionChanged reports only later changes, so the starting
    // state is set by hand.
    SBtnCopyText->setEnabled(false);
    CheckBox1 = new QCheckBox(tr("自动换行"), Panel3);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    auto *bar = new QHBoxLayout(Panel3);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(SBtnCopyText);
    bar->addStretch();
    bar->addWidget(CheckBox1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(RichEdit1, 1);
    layout->addWidget(Panel3);

    PopupMenuText = new QMenu(this);
    PopupMenuText->setObjectName(QStringLiteral("PopupMenuText"));
    MnDecryptTextToFile = PopupMenuText->addAction(tr("解密(&D)..."));
    MnDecryptTextToFile->setObjectName(QStringLiteral("MnDecryptTextToFile"));
    MnCopyTextToClipboard = PopupMenuText->addAction(tr("复制(&C)"));
    MnCopyTextToClipboard->setObjectName(QStringLiteral("MnCopyTextToClipboard"));
    PopupMenuText->addSeparator();
    MnSelectAllText = PopupMenuText->addAction(tr("全选(&A)"));
    MnSelectAllText->setObjectName(QStringLiteral("MnSelectAllText"));

    connect(RichEdit1, &QTextEdit::selectionChanged, this, &TPanelText::RichEdit1SelectionChange);
    connect(PopupMenuText, &QMenu::aboutToShow, this, &TPanelText::PopupMenuTextPopup);
    connect(SBtnCopyText, &QToolButton::clicked, this, &TPanelText::MnCopyTextToClipboardClick);
    connect(MnCopyTextToClipboard, &QAction::triggered, this, &TPanelText::MnCopyTextToClipboardClick);
    connect(MnSelectAllText, &QAction::triggered, this, &TPanelText::MnSelectAllTextClick);
    connect(MnDecryptTextToFile, &QAction::triggered, this, &TPanelText::MnDecryptTextToFileClick);
    connect(CheckBox1, &QCheckBox::toggled, this, &TPanelText::CheckBox1Click);
    connect(RichEdit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenuText->popup(RichEdit1->viewport()->mapToGlobal(pos)); });
    // The box was checked before its signal was connected, so the wrap mode and scroll bar that go
    // with it are applied by this call.
    CheckBox1Click();
}

// Builds the document on the calling thread, which for long text takes as long as it takes; a
// document built elsewhere goes straight to showDocument.
void TPanelText::loadContent(const QByteArray &content)
{
    showDocument(MakeTextDocument(content, documentFont(), thread()));
}

// Whoever builds a document for showDocument needs this font, so that the text is laid out as
// loadContent would do it.
QFont TPanelText::documentFont() const
{
    return RichEdit1->font();
}

void TPanelText::showDocument(TextDocumentPtr document)
{
    // As the editor's child, the document goes when the editor takes the next one.
    QTextDocument *shown = document.release();
    // Qt allows a parent only within the same thread, so a document built on another one must
    // already have been moved to the editor's.
    shown->setParent(RichEdit1);
    RichEdit1->setDocument(shown);
}

void TPanelText::clear()
{
    // Every close clears the panel; an empty document need not be rebuilt.
    if (!RichEdit1->document()->isEmpty())
        RichEdit1->clear();
}

// Uses ShownText, as copying does, rather than the editor's toPlainText(), which knows nothing of
// line pieces.
QString TPanelText::text() const
{
    return ShownText(*RichEdit1->document());
}

void TPanelText::RichEdit1SelectionChange()
{
    SBtnCopyText->setEnabled(RichEdit1->textCursor().hasSelection());
}

// Runs just before the menu opens, so the entries reflect the selection and loading state of that
// moment and setLoading need not update them.
void TPanelText::PopupMenuTextPopup()
{
    MnCopyTextToClipboard->setEnabled(RichEdit1->textCursor().hasSelection());
    MnDecryptTextToFile->setEnabled(!m_loading);
}

// Goes through TextPanelEdit's createMimeDataFromSelection, so pieces are joined here too; without
// a selection the editor copies nothing.
void TPanelText::MnCopyTextToClipboardClick()
{
    RichEdit1->copy();
}

void TPanelText::MnSelectAllTextClick()
{
    RichEdit1->selectAll();
}

// Wrapped text follows the panel's width and needs no horizontal bar; unwrapped lines can run past
// it, so the bar is then always shown.
void TPanelText::CheckBox1Click()
{
    const bool wrap = CheckBox1->isChecked();
    RichEdit1->setLineWrapMode(wrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    RichEdit1->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
}

// Without an item name nothing is suggested, not even the remembered folder.
QString TPanelText::suggestedFileName() const
{
    if (m_itemName.isEmpty())
        return {};
    // The item's name comes from the archive; the saved file holds plain text, also of an RTF item.
    QString name = SafeDiskName(m_itemName);
    // Only the three letters are cut and the dot stays: "notes.RTF" becomes "notes.txt", while
    // "notes.log" is left alone. With a remembered folder "C:/out" the result is
    // "C:/out/notes.txt".
    if (QFileInfo(name).suffix().compare(QStringLiteral("rtf"), Qt::CaseInsensitive) == 0)
        name = name.chopped(3) + QStringLiteral("txt");
    return m_saveFolder.isEmpty() ? name : QDir(m_saveFolder).filePath(name);
}

void TPanelText::MnDecryptTextToFileClick()
{
    FileRequest request;
    request.title = tr("解密到");
    request.filter = tr("文本文档(*.txt)");
    request.defaultSuffix = QStringLiteral("txt");
    request.fileName = suggestedFileName();
    // Goes in as the encoding to offer and comes back as the one chosen. A local copy is passed,
    // so a cancelled dialog leaves the remembered encoding unchanged.
    int encoding = m_saveEncoding;
    const QString fileName = Dialogs::current().saveTextFileName(window(), request, TextEncodingNames(), encoding);
    if (fileName.isEmpty())
        return;
    // Folder and encoding are remembered as soon as a file is chosen, even if writing it then
    // fails.
    m_saveFolder = QFileInfo(fileName).absolutePath();
    m_saveEncoding = encoding;
    // The dialog's number is cast straight to TextEncoding, so the names offered must stay in step
    // with that enum's values. The line ends are taken from the document.
    const QByteArray bytes = EncodeText(text(), TextEncoding(encoding), DocumentLineEnd(*RichEdit1->document()));
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // save leaves an existing file as it was. The chain stops at the first step that fails, and
    // errorString() describes that one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0
        || !file.commit())
        ShowError(window(), QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
}

} // namespace arkelo
