#include "UnitImage.h"

#include "gui/common/Dialogs.h"
#include "gui/common/ItemReaders.h"
#include "gui/common/PanelGlyphs.h"
#include "gui/common/PictureDecode.h"
#include "gui/common/PictureLoader.h"
#include "gui/common/WindowPlacement.h"
#include "gui/session/PhotoSiblings.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace arkelo {

namespace {

constexpr int ButtonBarHeight = 32;
constexpr int ButtonRowWidth = 356;  // ten buttons of 24, nine gaps of 12, a border of 4 each side

// Image0: shows its picture one to one; the window scales the shown part into it.
class Image0Control final : public QWidget {
public:
    explicit Image0Control(QWidget *parent) : QWidget(parent) {}

    void setPicture(QImage picture)
    {
        m_picture = std::move(picture);
        update();
    }
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_picture.isNull())
            QPainter(this).drawImage(QPoint(0, 0), m_picture);
    }

private:
    QImage m_picture;
};

QToolButton *speedButton(QWidget *parent, const char *name, const QString &hint, Glyph glyph)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIcon(GlyphIcon(glyph));
    button->setIconSize(QSize(18, 18));
    button->setFixedSize(24, 24);
    return button;
}

// The rectangle `part` of `image` scaled smoothly to `size`, reading only that rectangle.
QImage scaledPart(const QImage &image, const QRect &part, QSize size)
{
    const int bytesPerPixel = image.depth() / 8;
    const QImage view(image.constScanLine(part.top()) + qsizetype(part.left()) * bytesPerPixel, part.width(),
                      part.height(), image.bytesPerLine(), image.format());
    // `view` borrows the photo's pixels: what Image0 keeps must be its own.
    if (part.size() == size)
        return view.copy();
    return view.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

TFmImage::TFmImage(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FmImage"));
    setWindowTitle(tr("Arkelo - 照片查看器"));
    setMinimumSize(400, 400);
    m_decode = new PictureDecode(PictureDecode::Picture::Photo, this);
    connect(m_decode, &PictureDecode::finished, this, &TFmImage::bitmapRead);
    resize(639, 476);

    PanelImage = new QFrame(this);
    PanelImage->setObjectName(QStringLiteral("PanelImage"));
    PanelImage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelImage->setLineWidth(2);
    PanelImage->installEventFilter(this);
    Image0 = new Image0Control(PanelImage);
    Image0->setObjectName(QStringLiteral("Image0"));
    Image0->installEventFilter(this);

    PanelButton = new QWidget(this);
    PanelButton->setObjectName(QStringLiteral("PanelButton"));
    PanelButton->setFixedHeight(ButtonBarHeight);
    PanelButton->installEventFilter(this);
    BevelLeft = new QWidget(PanelButton);
    BevelLeft->setObjectName(QStringLiteral("BevelLeft"));
    SBtnActualSize = speedButton(PanelButton, "SBtnActualSize", tr("实际大小"), Glyph::ActualSize);
    SBtnFitToWindow = speedButton(PanelButton, "SBtnFitToWindow", tr("适合窗口"), Glyph::FitToWindow);
    SBtnZoomIn = speedButton(PanelButton, "SBtnZoomIn", tr("放大"), Glyph::ZoomIn);
    SBtnZoomOut = speedButton(PanelButton, "SBtnZoomOut", tr("缩小"), Glyph::ZoomOut);
    SBtnPrevious = speedButton(PanelButton, "SBtnPrevious", tr("上一个"), Glyph::Previous);
    SBtnNext = speedButton(PanelButton, "SBtnNext", tr("下一个"), Glyph::Next);
    SBtnRotateCounterclockwise = speedButton(PanelButton, "SBtnRotateCounterclockwise",
                                             tr("逆时针旋转90度"), Glyph::RotateLeft);
    SBtnRotateClockwise = speedButton(PanelButton, "SBtnRotateClockwise", tr("顺时针旋转90度"),
                                      Glyph::RotateRight);
    SBtnCopyToClipboard = speedButton(PanelButton, "SBtnCopyToClipboard", tr("复制到粘贴板"), Glyph::Copy);
    SBtnDecryptToFile = speedButton(PanelButton, "SBtnDecryptToFile", tr("解密"), Glyph::Decrypt);

    auto *bar = new QHBoxLayout(PanelButton);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(0);
    bar->addWidget(BevelLeft);
    const QToolButton *const row[] = {SBtnActualSize, SBtnFitToWindow, SBtnZoomIn, SBtnZoomOut,
                                      SBtnPrevious, SBtnNext, SBtnRotateCounterclockwise, SBtnRotateClockwise,
                                      SBtnCopyToClipboard, SBtnDecryptToFile};
    for (const QToolButton *button : row) {
        if (button != row[0])
            bar->addSpacing(12);
        bar->addWidget(const_cast<QToolButton *>(button));
    }
    bar->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelImage, 1);
    layout->addWidget(PanelButton);

    connect(SBtnActualSize, &QToolButton::clicked, this, &TFmImage::SBtnActualSizeClick);
    connect(SBtnFitToWindow, &QToolButton::clicked, this, &TFmImage::SBtnFitToWindowClick);
    connect(SBtnZoomIn, &QToolButton::clicked, this, &TFmImage::SBtnZoomInClick);
    connect(SBtnZoomOut, &QToolButton::clicked, this, &TFmImage::SBtnZoomOutClick);
    connect(SBtnPrevious, &QToolButton::clicked, this, &TFmImage::SBtnPreviousClick);
    connect(SBtnNext, &QToolButton::clicked, this, &TFmImage::SBtnNextClick);
    connect(SBtnRotateCounterclockwise, &QToolButton::clicked, this, &TFmImage::SBtnRotateCounterclockwiseClick);
    connect(SBtnRotateClockwise, &QToolButton::clicked, this, &TFmImage::SBtnRotateClockwiseClick);
    connect(SBtnCopyToClipboard, &QToolButton::clicked, this, &TFmImage::SBtnCopyToClipboardClick);
    connect(SBtnDecryptToFile, &QToolButton::clicked, this, &TFmImage::SBtnDecryptToFileClick);

    // The keys a photo viewer's users reach for; each acts as its button would.
    const auto addKeys = [this](QToolButton *button, const QList<QKeySequence> &keys) {
        auto *action = new QAction(this);
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, button, &QToolButton::click);
        addAction(action);
    };
    addKeys(SBtnPrevious, {Qt::Key_Left, Qt::Key_PageUp});
    addKeys(SBtnNext, {Qt::Key_Right, Qt::Key_PageDown});
    addKeys(SBtnZoomIn, {Qt::Key_Plus, Qt::Key_Equal, Qt::CTRL | Qt::Key_Plus, Qt::CTRL | Qt::Key_Equal});
    addKeys(SBtnZoomOut, {Qt::Key_Minus, Qt::CTRL | Qt::Key_Minus});
    addKeys(SBtnFitToWindow, {Qt::Key_0, Qt::CTRL | Qt::Key_0});
    addKeys(SBtnActualSize, {Qt::Key_1});
    auto *closeKey = new QAction(this);
    closeKey->setShortcut(Qt::Key_Escape);
    connect(closeKey, &QAction::triggered, this, &QWidget::close);
    addAction(closeKey);

    clearNode();
}

TFmImage::~TFmImage() = default;

const QImage &TFmImage::shownPicture() const
{
    return static_cast<const Image0Control *>(Image0)->picture();
}

void TFmImage::SetImage(const NodeHandle &node, const QImage &decoded)
{
    FNode = node;
    if (decoded.isNull())
        loadBitmap();
    else
        m_decode->cancel();
    // The record's size places the window at once; a photo of another size moves it again.
    const ArchiveNode *shown = FNode.get();
    const QSize recorded = shown ? QSize(shown->info().ImageWidth, shown->info().ImageHeight) : QSize();
    placeWindow(recorded.isValid() && !recorded.isEmpty() ? recorded : QSize());
    if (!decoded.isNull())
        bitmapRead({decoded, {}});
    else if (!loading())
        m_placedFor.reset();
    PanelButtonResize();
    SetImageBtnEnabled();
}

bool TFmImage::loading() const
{
    return m_decode->pending();
}

void TFmImage::placeWindow(QSize photo)
{
    m_placedFor = photo;
    // The work area less the frame (estimated before the first show), so that the title bar
    // of a large photo's window stays on the screen.
    if (const QScreen *shown = screen())
        setGeometry(ViewerWindowRect(photo, ButtonBarHeight, shown->availableGeometry().marginsRemoved(WindowFrameMargins(this))));
    // The panel takes its new size now, not when the window is next shown.
    layout()->activate();
    SBtnFitToWindowClick();
}

void TFmImage::clearNode()
{
    m_decode->cancel();
    m_placedFor.reset();
    FNode = {};
    FBmp = {};
    m_view.setPhoto({}, PanelImage->contentsRect().size());
    SBtnFitToWindowClick();
    SetImageBtnEnabled();
}

void TFmImage::loadBitmap()
{
    m_decode->cancel();
    m_placedFor.reset();
    FBmp = {};
    m_view.setPhoto({}, PanelImage->contentsRect().size());
    const ArchiveNode *node = FNode.get();
    if (node && m_archive)
        m_decode->start(*m_archive, node->info());
}

void TFmImage::bitmapRead(const BitmapRead &read)
{
    if (!read.warning.isEmpty())
        ShowWarning(this, MsgCaption::Hint, read.warning);
    // 32-bit RGB as PictureDecode gives it: whole bytes per pixel, so that any rectangle of it
    // can be read in place.
    FBmp = read.bitmap;
    m_view.setPhoto(FBmp.size(), PanelImage->contentsRect().size());
    if (m_placedFor && *m_placedFor != FBmp.size())
        placeWindow(FBmp.size());
    m_placedFor.reset();
    SBtnFitToWindowClick();
}

void TFmImage::SetImageResize()
{
    m_view.setPanel(PanelImage->contentsRect().size());
}

void TFmImage::paint()
{
    const QRect image0 = m_view.image0();
    Image0->setGeometry(image0.translated(PanelImage->contentsRect().topLeft()));
    const QRect shown = m_view.shown();
    auto *control = static_cast<Image0Control *>(Image0);
    if (FBmp.isNull() || image0.isEmpty() || shown.isEmpty()) {
        control->setPicture({});
        return;
    }
    // Scaled to the screen's pixels, not to points, so that a high-density screen shows it sharp.
    const qreal ratio = devicePixelRatioF();
    QImage picture = scaledPart(FBmp, shown, (QSizeF(image0.size()) * ratio).toSize());
    picture.setDevicePixelRatio(ratio);
    control->setPicture(std::move(picture));
}

void TFmImage::SetButtonEnabled()
{
    SBtnActualSize->setEnabled(m_view.canActualSize());
    SBtnFitToWindow->setEnabled(m_view.canFitToWindow());
    SBtnZoomIn->setEnabled(m_view.canZoomIn());
    SBtnZoomOut->setEnabled(m_view.canZoomOut());
    for (QToolButton *button : {SBtnRotateCounterclockwise, SBtnRotateClockwise, SBtnCopyToClipboard})
        button->setEnabled(!FBmp.isNull());
    if (m_view.canZoomOut())
        Image0->setCursor(Qt::SizeAllCursor);
    else
        Image0->unsetCursor();
}

void TFmImage::SetImageBtnEnabled()
{
    const ArchiveNode *node = FNode.get();
    SBtnPrevious->setEnabled(node && SiblingPhoto(node, false));
    SBtnNext->setEnabled(node && SiblingPhoto(node, true));
    SBtnDecryptToFile->setEnabled(node != nullptr);
}

void TFmImage::PanelButtonResize()
{
    BevelLeft->setFixedWidth(std::max(0, (PanelButton->width() - ButtonRowWidth) / 2));
}

void TFmImage::SBtnFitToWindowClick()
{
    SetImageResize();
    m_view.fitToWindow();
    paint();
    SetButtonEnabled();
}

void TFmImage::SBtnActualSizeClick()
{
    SetImageResize();
    m_view.actualSize();
    paint();
    SetButtonEnabled();
}

void TFmImage::SBtnZoomInClick()
{
    m_view.zoomIn();
    paint();
    SetButtonEnabled();
}

void TFmImage::SBtnZoomOutClick()
{
    m_view.zoomOut();
    paint();
    SetButtonEnabled();
}

void TFmImage::stepToPhoto(bool forward)
{
    const ArchiveNode *node = FNode.get();
    if (ArchiveNode *photo = node ? SiblingPhoto(node, forward) : nullptr) {
        FNode = FNode.sameTree(photo);
        loadBitmap();
        SBtnFitToWindowClick();
        Q_EMIT steppedTo(FNode);
    }
    SetImageBtnEnabled();
}

void TFmImage::wheelEvent(QWheelEvent *event)
{
    // A notch is 120; fine-grained wheels and touchpads add up to whole notches.
    m_wheelTurn += event->angleDelta().y();
    for (; m_wheelTurn >= 120; m_wheelTurn -= 120)
        if (SBtnZoomIn->isEnabled())
            SBtnZoomInClick();
    for (; m_wheelTurn <= -120; m_wheelTurn += 120)
        if (SBtnZoomOut->isEnabled())
            SBtnZoomOutClick();
    event->accept();
}

void TFmImage::SBtnPreviousClick()
{
    stepToPhoto(false);
}

void TFmImage::SBtnNextClick()
{
    stepToPhoto(true);
}

void TFmImage::SBtnRotateCounterclockwiseClick()
{
    RotateGraphic(FBmp, RotateDirection::RotateLeft);
    m_view.setPhoto(FBmp.size(), PanelImage->contentsRect().size());
    SBtnFitToWindowClick();
}

void TFmImage::SBtnRotateClockwiseClick()
{
    RotateGraphic(FBmp, RotateDirection::RotateRight);
    m_view.setPhoto(FBmp.size(), PanelImage->contentsRect().size());
    SBtnFitToWindowClick();
}

void TFmImage::SBtnCopyToClipboardClick()
{
    CopyBitmapToClipboard(FBmp);
}

void TFmImage::SBtnDecryptToFileClick()
{
    if (FNode.get())
        Q_EMIT decryptRequested(FNode);
}

void TFmImage::Image0MouseDown(QMouseEvent *event)
{
    pt0 = event->globalPosition().toPoint();
}

void TFmImage::Image0MouseMove(QMouseEvent *event)
{
    const QPoint cursor = event->globalPosition().toPoint();
    if (event->buttons() != Qt::LeftButton || event->modifiers() != Qt::NoModifier || !SBtnZoomOut->isEnabled()
        || cursor == pt0)
        return;
    if (m_view.drag(pt0 - cursor))
        paint();
    pt0 = cursor;
}

bool TFmImage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PanelImage && event->type() == QEvent::Resize)
        SBtnFitToWindowClick();
    else if (watched == PanelButton && event->type() == QEvent::Resize)
        PanelButtonResize();
    else if (watched == Image0 && event->type() == QEvent::MouseButtonPress)
        Image0MouseDown(static_cast<QMouseEvent *>(event));
    else if (watched == Image0 && event->type() == QEvent::MouseMove)
        Image0MouseMove(static_cast<QMouseEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

} // namespace arkelo
