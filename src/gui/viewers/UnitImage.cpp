/*
 * Shows one photo in a window of its own, with zoom, drag, stepping and a full-screen slideshow.
 * SetImage, stepToPhoto and showSlide each set FNode, drop the old picture and, unless a decoded
 * one was handed in, ask m_reads for the new one. stageArrived then brings a quick picture
 * (m_quick) or the sharp one (FBmp), and m_view works out from the photo's size which part goes
 * where; paint() scales that part into Image0. While m_placedFor holds a size, a photo that turns
 * out different moves the window again; stepping and slides empty it so that the window stays put.
 */
#include "UnitImage.h"

#include "Slideshow.h"

#include "gui/common/Dialogs.h"
#include "gui/common/ItemReaders.h"
#include "gui/common/PanelGlyphs.h"
#include "gui/common/PhotoReads.h"
#include "gui/common/PictureLoader.h"
#include "gui/common/Settings.h"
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

    // A null picture blanks the control, as paintEvent then draws nothing.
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
    // The offset needs whole bytes per pixel and a part inside the image: at 32 bits, a part with
    // left 10 begins 40 bytes into its line.
    const int bytesPerPixel = image.depth() / 8;
    // The stride is that of the whole image, so each row of the view lands on the matching row of
    // the photo.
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
    m_reads = new PhotoReads(this);
    connect(m_reads, &PhotoReads::stageArrived, this, &TFmImage::stageArrived);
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
    // An empty spacer; PanelButtonResize sets its width so that the row of buttons sits in the
    // middle, and the stretch at the end takes the rest.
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
        // click() does nothing on a disabled button, so a key obeys the same limits as the button
        // it stands for.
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
    // During a slideshow Esc ends the show, not the window.
    connect(closeKey, &QAction::triggered, this, [this] {
        if (m_slideshow->running())
            m_slideshow->stop();
        else
            close();
    });
    addAction(closeKey);
    auto *slideshowKey = new QAction(this);
    slideshowKey->setShortcut(Qt::Key_F5);
    connect(slideshowKey, &QAction::triggered, this, &TFmImage::SlideshowFromFolder);
    addAction(slideshowKey);
    auto *pauseKey = new QAction(this);
    pauseKey->setShortcut(Qt::Key_Space);
    connect(pauseKey, &QAction::triggered, this, [this] { m_slideshow->togglePause(); });
    addAction(pauseKey);

    // Must exist before clearNode() below, which stops it. The key handlers above reach it only
    // when they are triggered.
    m_slideshow = new Slideshow(this);
    connect(m_slideshow, &Slideshow::showPhoto, this, &TFmImage::showSlide);
    connect(m_slideshow, &Slideshow::playVideo, this, &TFmImage::slideshowVideo);
    connect(m_slideshow, &Slideshow::stopped, this, &TFmImage::slideshowStopped);

    clearNode();
}

TFmImage::~TFmImage() = default;

const QImage &TFmImage::shownPicture() const
{
    // The constructor makes Image0 as an Image0Control, so the cast holds. The picture is the
    // scaled part on the screen, not the whole photo.
    return static_cast<const Image0Control *>(Image0)->picture();
}

void TFmImage::SetImage(const NodeHandle &node, const QImage &decoded)
{
    FNode = node;
    forgetPicture();
    // The record's size places the window at once; a photo of another size moves it again.
    const ArchiveNode *shown = FNode.get();
    const QSize recorded = shown ? QSize(shown->info().ImageWidth, shown->info().ImageHeight) : QSize();
    // Without a recorded size the window opens at the smallest size ViewerWindowRect gives, 400 x
    // 400, and m_placedFor holds an invalid size. The real size then differs from it, so the
    // window is placed again once the photo is known.
    placeWindow(recorded.isValid() && !recorded.isEmpty() ? recorded : QSize());
    if (decoded.isNull()) {
        loadBitmap();
    } else {
        // Cleared before readNeighboursAhead() hands m_reads its new work, not after it.
        m_reads->clear();
        readNeighboursAhead();
        showBitmap(decoded);
    }
    // Only a read still pending may move the window once more. With none, a size left here would
    // let some later picture move it.
    if (!loading())
        m_placedFor.reset();
    PanelButtonResize();
    SetImageBtnEnabled();
}

bool TFmImage::loading() const
{
    return m_reads->pending();
}

void TFmImage::placeWindow(QSize photo)
{
    // Remembered so that stageArrived and showBitmap can tell whether the photo's real size calls
    // for another placing.
    m_placedFor = photo;
    // The work area less the frame (estimated before the first show), so that the title bar
    // of a large photo's window stays on the screen.
    if (const QScreen *shown = screen())
        setGeometry(ViewerWindowRect(photo, ButtonBarHeight, shown->availableGeometry().marginsRemoved(WindowFrameMargins(this))));
    // The panel takes its new size now, not when the window is next shown.
    layout()->activate();
    // Fits even when the panel's size did not change and no resize event comes.
    SBtnFitToWindowClick();
}

void TFmImage::clearNode()
{
    // Ending a show calls slideshowStopped, which brings back the button bar and the window's
    // earlier state.
    m_slideshow->stop();
    m_reads->clear();
    m_placedFor.reset();
    FNode = {};
    forgetPicture();
    SBtnFitToWindowClick();
    SetImageBtnEnabled();
}

// Empties the picture and the view but paints nothing: Image0 keeps the old picture until the
// caller goes on to SBtnFitToWindowClick, directly or through placeWindow.
void TFmImage::forgetPicture()
{
    FBmp = {};
    m_quick = {};
    m_view.setPhoto({}, PanelImage->contentsRect().size());
}

void TFmImage::loadBitmap()
{
    // The node may be gone from its tree, or no archive set; then earlier reads are dropped and
    // the view stays empty.
    const ArchiveNode *node = FNode.get();
    if (!node || !m_archive) {
        m_reads->clear();
        return;
    }
    // A quick picture need not be larger than the panel's pixels, as the photo opens fitted.
    m_reads->show(*m_archive, node->info(), (QSizeF(PanelImage->contentsRect().size()) * devicePixelRatioF()).toSize());
    readNeighboursAhead();
}

void TFmImage::readNeighboursAhead()
{
    const ArchiveNode *node = FNode.get();
    if (!node || !m_archive)
        return;
    std::vector<TFileInfo> neighbours;
    if (m_slideshow->running()) {
        // The show has already stepped past the item on the screen when it calls showSlide, so
        // upcoming() is the one after it. If that is a video, gone or not yet drawn, an empty list
        // is passed on.
        const ArchiveNode *upcoming = m_slideshow->upcoming().get();
        if (upcoming && upcoming->info().ImageIndex == int32_t(ItemKind::Photo))
            neighbours.push_back(upcoming->info());
        m_reads->readAhead(*m_archive, neighbours);
        return;
    }
    // The next one first: stepping on is what a person mostly does.
    for (bool forward : {true, false})
        if (const ArchiveNode *photo = SiblingPhoto(node, forward))
            neighbours.push_back(photo->info());
    m_reads->readAhead(*m_archive, neighbours);
}

void TFmImage::stageArrived(const PhotoStage &stage)
{
    // The sharp stage is the end of a read: showBitmap takes it over and clears m_placedFor.
    if (stage.sharp) {
        if (!stage.warning.isEmpty())
            ShowWarning(this, MsgCaption::Hint, stage.warning);
        showBitmap(stage.picture);
        return;
    }
    // The view is given the full photo's size, not the quick picture's, so that zoom and drag
    // already count in photo pixels and stay valid when the sharp picture comes. m_placedFor is
    // kept for that stage.
    m_quick = stage.picture;
    m_view.setPhoto(stage.photoSize, PanelImage->contentsRect().size());
    if (m_placedFor && *m_placedFor != stage.photoSize)
        placeWindow(stage.photoSize);
    SBtnFitToWindowClick();
}

void TFmImage::showBitmap(const QImage &bitmap)
{
    // The zoom chosen while the quick picture stood in for the photo stays.
    const bool sameView = !m_quick.isNull() && bitmap.size() == m_view.photo();
    m_quick = {};
    // 32-bit RGB as PhotoReads gives it: whole bytes per pixel, so that any rectangle of it
    // can be read in place.
    FBmp = bitmap;
    // setPhoto would fit again and lose the zoom, so this path leaves m_view alone. It repaints
    // from FBmp, and SetButtonEnabled turns on rotating and copying, which need it.
    if (sameView) {
        m_placedFor.reset();
        paint();
        SetButtonEnabled();
        return;
    }
    m_view.setPhoto(FBmp.size(), PanelImage->contentsRect().size());
    if (m_placedFor && *m_placedFor != FBmp.size())
        placeWindow(FBmp.size());
    m_placedFor.reset();
    SBtnFitToWindowClick();
}

void TFmImage::SetImageResize()
{
    // setPanel drops zoom and pan, so only fitting and actual size come through here; the zoom
    // steps work on the view as it is.
    m_view.setPanel(PanelImage->contentsRect().size());
}

void TFmImage::paint()
{
    const QRect image0 = m_view.image0();
    // The view counts from the inside of the panel's frame, while a child's geometry counts from
    // the panel's outer corner.
    Image0->setGeometry(image0.translated(PanelImage->contentsRect().topLeft()));
    const QRect shown = m_view.shown();
    auto *control = static_cast<Image0Control *>(Image0);
    // With a quick picture of 1000 x 750 for a photo of 4000 x 3000, a shown span from 101 of
    // width 801 becomes 25.25 to 225.5. toAlignedRect widens that to whole pixels, 25 to 226, and
    // the intersection cuts off what the widening may put past the picture's edge.
    const QImage &source = FBmp.isNull() ? m_quick : FBmp;
    if (source.isNull() || image0.isEmpty() || shown.isEmpty()) {
        control->setPicture({});
        return;
    }
    // The quick picture stands in for the photo at its own, smaller scale.
    const QRect part = source.size() == m_view.photo()
                           ? shown
                           : QRectF(shown.x() * double(source.width()) / m_view.photo().width(),
                                    shown.y() * double(source.height()) / m_view.photo().height(),
                                    shown.width() * double(source.width()) / m_view.photo().width(),
                                    shown.height() * double(source.height()) / m_view.photo().height())
                                 .toAlignedRect()
                                 .intersected(source.rect());
    if (part.isEmpty()) {
        control->setPicture({});
        return;
    }
    // Scaled to the screen's pixels, not to points, so that a high-density screen shows it sharp.
    const qreal ratio = devicePixelRatioF();
    // An Image0 of 300 x 200 on a screen of ratio 2 gets a picture of 600 x 400 pixels.
    QImage picture = scaledPart(source, part, (QSizeF(image0.size()) * ratio).toSize());
    // Tells the painter that those pixels cover 300 x 200 points; without it the picture would be
    // drawn twice as large and cut off.
    picture.setDevicePixelRatio(ratio);
    control->setPicture(std::move(picture));
}

void TFmImage::SetButtonEnabled()
{
    SBtnActualSize->setEnabled(m_view.canActualSize());
    SBtnFitToWindow->setEnabled(m_view.canFitToWindow());
    SBtnZoomIn->setEnabled(m_view.canZoomIn());
    SBtnZoomOut->setEnabled(m_view.canZoomOut());
    // These three work on FBmp itself, so they stay off while only the quick picture is there,
    // though zooming already works.
    for (QToolButton *button : {SBtnRotateCounterclockwise, SBtnRotateClockwise, SBtnCopyToClipboard})
        button->setEnabled(!FBmp.isNull());
    if (m_view.canZoomOut())
        Image0->setCursor(Qt::SizeAllCursor);
    else
        Image0->unsetCursor();
}

void TFmImage::SetImageBtnEnabled()
{
    // Decrypting needs only the node, not its picture, so it is on during loading and after a
    // failed read. A node that is gone turns all three off.
    const ArchiveNode *node = FNode.get();
    SBtnPrevious->setEnabled(node && SiblingPhoto(node, false));
    SBtnNext->setEnabled(node && SiblingPhoto(node, true));
    SBtnDecryptToFile->setEnabled(node != nullptr);
}

void TFmImage::PanelButtonResize()
{
    // A bar 639 wide leaves (639 - 356) / 2 = 141 on the left. A bar narrower than the row gets no
    // spacer.
    BevelLeft->setFixedWidth(std::max(0, (PanelButton->width() - ButtonRowWidth) / 2));
}

// Besides answering its button, this is the common way to bring the window up to date after the
// photo or the panel has changed: it takes the panel's present size, shows the photo whole, paints
// and sets the buttons.
void TFmImage::SBtnFitToWindowClick()
{
    SetImageResize();
    m_view.fitToWindow();
    paint();
    SetButtonEnabled();
}

void TFmImage::SBtnActualSizeClick()
{
    // Has to come first: it fits the photo again and would undo the 1:1 view set below.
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
        // Keeps the window where it is while the user steps, whatever the size of the next photo.
        m_placedFor.reset();
        forgetPicture();
        loadBitmap();
        // Paints the empty view at once, so the previous photo does not stay up under the new node
        // while the read runs.
        SBtnFitToWindowClick();
        Q_EMIT steppedTo(FNode);
    }
    // Also runs when no photo was found, as the tree may have changed since the buttons were last
    // set.
    SetImageBtnEnabled();
}

void TFmImage::wheelEvent(QWheelEvent *event)
{
    // A notch is 120; fine-grained wheels and touchpads add up to whole notches.
    m_wheelTurn += event->angleDelta().y();
    // Three turns of 50 add up to 150: one step, and 30 is kept for the next event. Each step sets
    // the buttons anew, so a long turn stops zooming at the limit, and the notches beyond it are
    // used up without effect.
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
    // A quarter turn swaps the sides, 4000 x 3000 becoming 3000 x 4000, so the view needs the new
    // size before the photo is fitted. Only the bitmap in memory is turned here; loading the photo
    // again brings it back unturned.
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
    // Copies the whole photo as it is turned now, whatever part of it is zoomed in on.
    CopyBitmapToClipboard(FBmp);
}

void TFmImage::SBtnDecryptToFileClick()
{
    // The node may have gone since the button was enabled.
    if (FNode.get())
        Q_EMIT decryptRequested(FNode);
}

void TFmImage::startSlideshow(const std::vector<NodeHandle> &items, int first)
{
    if (items.empty())
        return;
    const SlideshowSettings settings = SettingsFile().readSlideshow();
    SlideshowOptions options;
    options.intervalMs = settings.SlideshowInterval;
    options.loop = settings.SlideshowLoop;
    options.shuffle = settings.SlideshowShuffle;
    options.playVideos = settings.SlideshowVideos == 1;
    // A show started over a running one would otherwise record full screen as the state to go back
    // to.
    if (!m_slideshow->running())
        m_stateBeforeSlideshow = windowState();
    PanelButton->hide();
    showFullScreen();
    // The first item is shown before start() returns, so the window is already set up for it. If
    // no item can be shown, stopped() comes just as soon and slideshowStopped undoes the full
    // screen.
    m_slideshow->start(items, first, options);
}

void TFmImage::SlideshowFromFolder()
{
    const ArchiveNode *node = FNode.get();
    const ArchiveNode *folder = node ? node->parent() : nullptr;
    if (!folder)
        return;
    std::vector<NodeHandle> items;
    int first = 0;
    for (int i = 0; i < folder->childCount(); ++i) {
        ArchiveNode *child = folder->child(i);
        const int32_t kind = child->info().ImageIndex;
        // Taken before the push, so it is the index the node is about to get: with one photo
        // already listed, the current one becomes items[1]. If the node is of another kind and
        // nothing follows it, first equals the size of the list, and SlideshowRound falls back to
        // its own start.
        if (child == node)
            first = int(items.size());
        // Videos come along for the show to leave out or play as its settings say.
        if (kind == int32_t(ItemKind::Photo) || kind == int32_t(ItemKind::Video))
            items.push_back(FNode.sameTree(child));
    }
    startSlideshow(items, first);
}

void TFmImage::slideshowVideoEnded()
{
    // Slideshow ignores this unless it is running, not paused and has a video as its current item,
    // so a late notice does not skip a photo.
    m_slideshow->videoEnded();
}

void TFmImage::showSlide(const NodeHandle &node)
{
    FNode = node;
    // A slide must not move or resize the full-screen window.
    m_placedFor.reset();
    forgetPicture();
    loadBitmap();
    SBtnFitToWindowClick();
    SetImageBtnEnabled();
    // After a video the player may be in front.
    if (isVisible()) {
        raise();
        activateWindow();
    }
    Q_EMIT steppedTo(FNode);
}

void TFmImage::slideshowStopped()
{
    // Runs for every end of a show: Esc, the last item, a cleared node or a hidden window.
    PanelButton->show();
    setWindowState(m_stateBeforeSlideshow);
}

void TFmImage::Image0MouseDown(QMouseEvent *event)
{
    // Screen coordinates, so that the distance dragged does not depend on where Image0 lies in the
    // panel.
    pt0 = event->globalPosition().toPoint();
}

void TFmImage::Image0MouseMove(QMouseEvent *event)
{
    const QPoint cursor = event->globalPosition().toPoint();
    // Dragging takes the left button alone, no modifier key and a view that is zoomed in;
    // SBtnZoomOut stands for the last.
    if (event->buttons() != Qt::LeftButton || event->modifiers() != Qt::NoModifier || !SBtnZoomOut->isEnabled()
        || cursor == pt0)
        return;
    // Moving the cursor 10 pixels right gives -10, which shifts the shown part left, so the photo
    // follows the hand.
    if (m_view.drag(pt0 - cursor))
        paint();
    // Moves on even when the photo is at its edge, so that turning back drags it at once.
    pt0 = cursor;
}

void TFmImage::hideEvent(QHideEvent *event)
{
    // Otherwise the timer would go on changing slides, and handing over videos, behind a hidden
    // window.
    m_slideshow->stop();
    QWidget::hideEvent(event);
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
    // The base class lets the event through, so the watched widget still handles it itself.
    return QWidget::eventFilter(watched, event);
}

} // namespace arkelo
