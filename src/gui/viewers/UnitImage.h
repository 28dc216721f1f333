#pragma once

// The photo viewer window TFmImage. It lives from start to exit and only hides when closed;
// SetImage shows one photo item of the open archive, decrypted into memory only, and read
// off the window's thread: until it arrives the window is sized by the item's record and
// shows nothing, or, for a large JPEG, a quick reduced decode of it. The photos before and
// after it are read ahead, so that a step finds them decoded (PhotoReads). The arithmetic of fitting, zooming and dragging is PhotoView's; the window
// paints the part of the photo it names, scaled smoothly, and keeps its buttons in step. It
// holds its node only while the archive that owns it is open.

#include "PhotoView.h"
#include "gui/session/NodeHandle.h"
#include "gui/session/OpenArchive.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

class QFrame;
class QMouseEvent;
class QWheelEvent;
class QToolButton;

namespace arkelo {

class PhotoReads;
class Slideshow;
struct PhotoStage;

class TFmImage final : public QWidget {
    Q_OBJECT
public:
    explicit TFmImage(QWidget *parent = nullptr);
    ~TFmImage() override;

    // The open archive whose items SetImage decrypts (the main window's, not owned).
    void setArchive(const OpenArchive *archive) { m_archive = archive; }

    // Shows the photo of `node` (a tree node of the main window): decrypts it (a checksum
    // mismatch warns and shows nothing), sizes and centres the window, fits the photo.
    // `decoded`, when not null, is the photo already read (as the photo panel shows it),
    // taken instead of reading it again.
    void SetImage(const NodeHandle &node, const QImage &decoded = {});
    // Whether the sharp photo of the node is still being read.
    bool loading() const;
    // Whether a quick picture stands in for the photo while it is read.
    bool showingQuickPicture() const { return FBmp.isNull() && !m_quick.isNull(); }
    // The shown photo's node; nullptr once the archive closed or the node was deleted.
    ArchiveNode *node() const { return FNode.get(); }
    // The handle on it, which also says whether it was deleted.
    const NodeHandle &nodeHandle() const { return FNode; }
    // Lets go of the node and its picture when its archive closes.
    void clearNode();

    const QImage &bitmap() const { return FBmp; }
    const PhotoView &view() const { return m_view; }
    // What Image0 shows: the view rectangle of the photo at Image0's size.
    const QImage &shownPicture() const;

    void SetImageResize();
    void SetButtonEnabled();
    void SetImageBtnEnabled();
    void PanelButtonResize();
    void SBtnFitToWindowClick();
    void SBtnActualSizeClick();
    void SBtnZoomInClick();
    void SBtnZoomOutClick();
    void SBtnPreviousClick();
    void SBtnNextClick();
    void SBtnRotateCounterclockwiseClick();
    void SBtnRotateClockwiseClick();
    void SBtnCopyToClipboardClick();
    void SBtnDecryptToFileClick();

    // A slideshow, full screen without the button bar, of `items` (photos, and videos as the
    // settings say) from items[first]; of the shown photo's folder from it (F5). Space pauses
    // and resumes, Esc stops and puts the window back as it was.
    void startSlideshow(const std::vector<NodeHandle> &items, int first);
    void SlideshowFromFolder();
    // The video the slideshow handed over ended: the show goes on.
    void slideshowVideoEnded();
    const Slideshow &slideshow() const { return *m_slideshow; }

    QFrame *PanelImage = nullptr;
    QWidget *Image0 = nullptr;
    QWidget *PanelButton = nullptr;
    QWidget *BevelLeft = nullptr;
    QToolButton *SBtnActualSize = nullptr;
    QToolButton *SBtnFitToWindow = nullptr;
    QToolButton *SBtnZoomIn = nullptr;
    QToolButton *SBtnZoomOut = nullptr;
    QToolButton *SBtnPrevious = nullptr;
    QToolButton *SBtnNext = nullptr;
    QToolButton *SBtnRotateCounterclockwise = nullptr;
    QToolButton *SBtnRotateClockwise = nullptr;
    QToolButton *SBtnCopyToClipboard = nullptr;
    QToolButton *SBtnDecryptToFile = nullptr;

Q_SIGNALS:
    // The decrypt button: the item is to be decrypted to a file the user picks, with this
    // window as the dialogs' parent.
    void decryptRequested(const NodeHandle &node);
    // Previous or next showed another photo, which the browser's selection follows.
    void steppedTo(const NodeHandle &node);
    // The slideshow came to a video it plays through; slideshowVideoEnded() goes on early.
    void slideshowVideo(const NodeHandle &node);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A window closed or hidden ends its slideshow.
    void hideEvent(QHideEvent *event) override;
    // The wheel zooms, with or without Ctrl: in, away from the user; out, towards.
    void wheelEvent(QWheelEvent *event) override;

private:
    // Starts reading the node's photo (what is shown goes first: forgetPicture).
    void loadBitmap();
    void forgetPicture();
    void readNeighboursAhead();
    void stageArrived(const PhotoStage &stage);
    void showBitmap(const QImage &bitmap);
    void placeWindow(QSize photo);
    void stepToPhoto(bool forward);
    void paint();
    void showSlide(const NodeHandle &node);
    void slideshowStopped();
    void Image0MouseDown(QMouseEvent *event);
    void Image0MouseMove(QMouseEvent *event);

    const OpenArchive *m_archive = nullptr;
    NodeHandle FNode;
    QImage FBmp;
    QImage m_quick;  // a reduced decode shown until FBmp arrives
    PhotoReads *m_reads = nullptr;
    Slideshow *m_slideshow = nullptr;
    Qt::WindowStates m_stateBeforeSlideshow;
    // The photo size the window was last placed for, while the read that SetImage started
    // may still call for another.
    std::optional<QSize> m_placedFor;
    PhotoView m_view;
    QPoint pt0;
    int m_wheelTurn = 0;
};

} // namespace arkelo
