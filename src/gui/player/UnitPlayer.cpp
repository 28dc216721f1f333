/*
 * Runs the player window around one TFFPlayer. PlayNode chooses an item and PlayCurrent opens it;
 * the player's signals then come back to the handlers for open, position and state, which set the
 * buttons, the slider and the time. m_playingItem and m_playedTo hold what is to be remembered
 * about the item being played, and RememberPosition uses them up, so it has to run before another
 * item takes their place. FTrackChanging marks slider moves made by the window itself, which must
 * not turn into seeks. Settings exist in a popup and a main menu, and their handlers keep both
 * checked alike.
 */
#include "UnitPlayer.h"

#include "AudioStreamMenu.h"
#include "MediaSiblings.h"
#include "PlaySpeeds.h"
#include "PlayerControls.h"
#include "PlayerDefaults.h"
#include "PositionSlider.h"
#include "SubtitleOverlay.h"
#include "SubtitleStreamMenu.h"
#include "VideoPanel.h"
#include "core/archive/ItemTexts.h"
#include "core/media/ItemInput.h"
#include "core/media/MediaPack.h"
#include "gui/common/CrcWarning.h"
#include "gui/common/Dialogs.h"
#include "gui/common/WindowPlacement.h"
#include "gui/common/PanelGlyphs.h"
#include "gui/common/Settings.h"
#include "gui/common/StateFolder.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace arkelo {

using namespace player_defaults;

namespace {

QString PlayerCaption()
{
    return QCoreApplication::translate("TFmPlayer", "Arkelo - 视频播放器");
}

// Asks for the application's button state, since the slider handlers that need it are given no
// mouse event.
bool PrimaryButtonDown()
{
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

} // namespace

TFmPlayer::TFmPlayer(QWidget *parent)
    : QMainWindow(parent), FFPlayer(std::make_unique<TFFPlayer>()), m_resume(StateFolder())
{
    setObjectName(QStringLiteral("FmPlayer"));
    setMinimumSize(333, 150);
    buildControls();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    buildMenu(PopupMenu1, FPopupItems, false);
    MnPlay0 = menuBar()->addMenu(tr("播放(&P)"));
    MnPlay0->setObjectName(QStringLiteral("MnPlay0"));
    MnSettings = menuBar()->addMenu(tr("设置(&S)"));
    MnSettings->setObjectName(QStringLiteral("MnSettings"));
    buildMenu(nullptr, FMainItems, true);
    addKeys();

    // The transport items are not kept up to date while hidden; they are copied from the buttons
    // just before a menu shows.
    connect(MnPlay0, &QMenu::aboutToShow, this, [this] { CopyTransportEnabled(FMainItems); });
    PanelPlay->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PanelPlay, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        CopyTransportEnabled(FPopupItems);
        PopupMenu1->popup(PanelPlay->mapToGlobal(at));
    });

    connect(PanelPlay, &TVideoPanel::frameSizeChanged, this, &TFmPlayer::PanelPlayFrameSize);
    connect(PanelPlay, &TVideoPanel::resized, FFPlayer.get(), &TFFPlayer::UpdateScreenPosition);
    connect(FFPlayer.get(), &TFFPlayer::OnFileOpen, this, &TFmPlayer::FFPlayerFileOpen);
    connect(FFPlayer.get(), &TFFPlayer::OnOpenFailed, this, &TFmPlayer::FFPlayerOpenFailed);
    connect(FFPlayer.get(), &TFFPlayer::OnPosition, this, &TFmPlayer::FFPlayerPosition);
    connect(FFPlayer.get(), &TFFPlayer::OnState, this, &TFmPlayer::FFPlayerState);
    connect(FFPlayer.get(), &TFFPlayer::OnSubtitles, this,
            [this] { SubtitleLayer->setCues(FFPlayer->ShownSubtitles()); });
    // Nothing else is published along with the channel, so a relaxed load is enough. The samples
    // are changed in place.
    FFPlayer->OnAudioHook = [this](int64_t, int16_t *samples, int32_t bytes, int32_t, int32_t channels) {
        ApplyAudioChannel(AudioChannel(FAudioChannel.load(std::memory_order_relaxed)), samples, bytes, channels);
    };

    // Runs menu handlers that check items in both menus and call the player, so the menus must be
    // built by now.
    LoadPlayerSettings();
    setWindowTitle(PlayerCaption());
    resize(384, 322);
    if (const QScreen *shown = screen())
        setGeometry(PlaceInArea(size(), std::nullopt, WindowFrameMargins(this), shown->availableGeometry()));
}

TFmPlayer::~TFmPlayer()
{
    // The last stop is no news for a window that is going.
    FFPlayer->disconnect(this);
    FFPlayer->Stop(true);
}

// When the handle yields no node, title and FPlayNode stay as they are and PlayCurrent goes on
// with the node set earlier.
void TFmPlayer::PlayNode(const NodeHandle &node)
{
    if (const ArchiveNode *chosen = node.get()) {
        FPlayNode = node;
        setWindowTitle(chosen->name() + QStringLiteral(" - ") + PlayerCaption());
        SetPlayBtnEnabled();
    }
    PlayCurrent(true);
}

void TFmPlayer::PlayCurrent(bool resume)
{
    const ArchiveNode *playing = FPlayNode.get();
    if (!playing || !m_archive)
        return;
    if (!LoadMediaPack(MediaPackFolder())) {
        ShowWarning(this, MsgCaption::Hint, tr("视频播放器载入库文件失败。"));
        return;
    }
    // Has to come before m_playingItem is replaced, and before Find, so that opening the same item
    // again resumes from its latest stop.
    RememberPosition();
    const std::optional<int64_t> resumeAt =
        resume && FResumePlayback ? m_resume.Find(*m_archive, playing->info()) : std::nullopt;
    auto input = std::make_unique<ItemInput>(*m_archive, playing->info());
    // TryOpen takes ownership of the input below, so the raw pointer is taken first; the psEnd
    // handling uses it to ask about the checksum.
    m_playingInput = input.get();
    // A copy, so that the position can still be recorded when the node's handle no longer yields a
    // node.
    m_playingItem = playing->info();
    FFPlayer->TryOpen(std::move(input), ItemInput::NameHint, PanelPlay, false, resumeAt.value_or(0));
}

// Takes the item and its position out of the members, so a second call does nothing: after psEnd
// has saved, the call in PlayCurrent for the next item finds none. They are taken even when
// resuming is switched off. A position of -1 means that none was reported.
void TFmPlayer::RememberPosition()
{
    const std::optional<TFileInfo> item = std::exchange(m_playingItem, std::nullopt);
    const int64_t pts = std::exchange(m_playedTo, -1);
    if (item && m_archive && pts >= 0 && FResumePlayback)
        m_resume.Remember(*m_archive, *item, pts);
}

void TFmPlayer::clearNode()
{
    RememberPosition();
    // Makes the stop below count as an ordinary one, with slider, time and picture reset, not as
    // the end of an item.
    m_stopAtEnd = false;
    FFPlayer->Stop(true);
    FPlayNode = {};
    setWindowTitle(PlayerCaption());
    SetPlayBtnEnabled();
    // SetPlayBtnEnabled deals with previous and next alone, so play is switched off here.
    SBtnPlay->setEnabled(false);
}

void TFmPlayer::SetPlayBtnEnabled()
{
    const ArchiveNode *playing = FPlayNode.get();
    SBtnPrevious->setEnabled(SiblingMedia(playing, false) != nullptr);
    SBtnNext->setEnabled(SiblingMedia(playing, true) != nullptr);
}

// --- The player's events -------------------------------------------------------------

void TFmPlayer::FFPlayerFileOpen(qint64, int frameWidth, int frameHeight)
{
    FFPlayer->SetAspectRatio(0);
    FVideoWidth = frameWidth;
    FVideoHeight = frameHeight;
    // A maximized, minimized or full-screen window keeps its geometry; the picture has to fit the
    // window then.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        SizeWindowToPicture(FDisplaySize, false);

    const ArchiveNode *playing = FPlayNode.get();
    FDuration = playing ? playing->info().Duration : -1;
    FDurationStr = FormatPlayTime(FDuration);
    LabelTime->setText(FormatPlayTime(0) + QStringLiteral(" / ") + FDurationStr);
    LabelTime->setEnabled(true);

    // setRange and setValue can emit valueChanged just as a user's move does; blocked, they cannot
    // be taken for one.
    const QSignalBlocker quiet(TrackBar1);
    // One slider step per pixel: a width of 360 gives the range 0 to 360 and a page step of 9.
    TrackBar1->setRange(0, TrackBar1->width());
    TrackBar1->setPageStep(TrackBar1->width() / 40);
    TrackBar1->setThumbShown(FDuration > 0);
    TrackBar1->setEnabled(true);
    TrackBar1->setValue(0);

    RebuildAudioStreamMenus();
    RebuildSubtitleMenus();
}

// Some containers (FLV) tell the picture's size only in its frames: the window is fitted to
// the first one as it would have been at the open.
void TFmPlayer::PanelPlayFrameSize(QSize size)
{
    // A size known from the open or from an earlier frame stands, so the window is not refitted
    // during play.
    if (FVideoWidth > 0 && FVideoHeight > 0)
        return;
    FVideoWidth = size.width();
    FVideoHeight = size.height();
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        SizeWindowToPicture(FDisplaySize, false);
}

void TFmPlayer::FFPlayerOpenFailed()
{
    ShowWarning(this, MsgCaption::Hint, tr("打开视频文件失败。"));
}

void TFmPlayer::FFPlayerPosition(qint64 pts)
{
    // Noted before the return below, so the position is tracked even while the user holds the
    // thumb. Once RememberPosition has taken the item, a late report is ignored.
    if (m_playingItem)
        m_playedTo = pts;
    // The user's hand on the thumb wins over the player, for the thumb and for the time.
    if (FTrackChanging || m_seekOnRelease || TrackBar1->isSliderDown() || (PrimaryButtonDown() && TrackBar1->underMouse()))
        return;
    LabelTime->setText(FormatPlayTime(pts) + QStringLiteral(" / ") + FormatPlayTime(FDuration));
    // At 30 of 120 seconds, a maximum of 360 gives 90. With an unknown length there is no value
    // and the thumb stays put.
    if (const std::optional<int> position = SliderPositionFor(pts, FDuration, TrackBar1->maximum())) {
        // Without the flag TrackBar1Change would take this move for the user's and seek on each
        // position report.
        FTrackChanging = true;
        TrackBar1->setValue(*position);
        FTrackChanging = false;
    }
}

void TFmPlayer::FFPlayerState(TPlayState state)
{
    SBtnPlay->setToolTip(tr("播放"));
    // A stepped picture holds as a paused one does.
    const TransportControls controls = TransportFor(state == TPlayState::psStep ? TPlayState::psPause : state);
    // Besides the state, play needs a node that still exists. An unset value leaves the button as
    // it was.
    if (controls.play)
        SBtnPlay->setEnabled(*controls.play && FPlayNode.get());
    if (controls.pause)
        SBtnPause->setEnabled(*controls.pause);
    if (controls.stop)
        SBtnStop->setEnabled(*controls.stop);
    if (controls.resumeHint)
        SBtnPlay->setToolTip(tr("继续"));

    switch (state) {
    case TPlayState::psPlay:
        // Undoes what ResetTrackBar or ShowPlayedToEnd left behind; the on-top handling below is
        // shared with the other states.
        TrackBar1->setEnabled(true);
        TrackBar1->setThumbShown(true);
        [[fallthrough]];
    case TPlayState::psPause:
    case TPlayState::psResume:
    case TPlayState::psStep:
        // Mode 1 alone depends on the state: a pause or a step takes the window off the top, a
        // resume puts it back.
        if (FTopState == 1)
            SetStayOnTop(IsPlaying(state));
        break;
    case TPlayState::psStop:
        if (FTopState == 1)
            SetStayOnTop(false);
        // The flag is used up here. A stop that follows the end of an item keeps the last picture
        // and shows the full time; other stops go on to clear the picture, subtitles and time.
        if (std::exchange(m_stopAtEnd, false)) {
            ShowPlayedToEnd();
            break;
        }
        ResetTrackBar();
        LabelTime->setText(ZeroTime);
        LabelTime->setEnabled(false);
        PanelPlay->clearFrame();
        SubtitleLayer->setCues({});
        break;
    case TPlayState::psEnd: {
        // Played to its end: nothing left to resume.
        if (m_playingItem)
            m_playedTo = m_playingItem->Duration;
        // Duration lies past Duration - Margin, so Remember drops an entry stored for this item
        // and adds none.
        RememberPosition();
        // Read ahead of the Stop below, as the input belongs to the player and this window does
        // not control how long it lives.
        const bool crcMismatch = m_playingInput && m_playingInput->ContentCrcMismatch();
        // With a next item the timer moves on to it, in full screen too; without one the player is
        // stopped and full screen is left.
        if (SBtnNext->isEnabled()) {
            TimerNext->start();
        } else {
            // Set before Stop, because the handling of psStop looks at it.
            m_stopAtEnd = true;
            FFPlayer->Stop(false);
            if (FFullScreen)
                MnFullScreenClick();
        }
        if (crcMismatch)
            ShowWarning(this, MsgCaption::Hint, CrcMismatchText(FPlayNode.get() ? FPlayNode.get()->name() : QString()));
        break;
    }
    }
}

void TFmPlayer::ResetTrackBar()
{
    TrackBar1->setEnabled(false);
    TrackBar1->setThumbShown(false);
    FTrackChanging = true;
    TrackBar1->setValue(0);
    FTrackChanging = false;
}

void TFmPlayer::ShowPlayedToEnd()
{
    TrackBar1->setEnabled(false);
    // With no known length there is no end time to show, so the time and the thumb stay where they
    // were.
    if (FDuration <= 0)
        return;
    LabelTime->setText(FDurationStr + QStringLiteral(" / ") + FDurationStr);
    FTrackChanging = true;
    TrackBar1->setValue(TrackBar1->maximum());
    FTrackChanging = false;
}

// Stops the timer so that it fires once per ended item, and looks at the button again, since the
// node may have been cleared while the timer ran.
void TFmPlayer::TimerNextTimer()
{
    TimerNext->stop();
    if (SBtnNext->isEnabled())
        SBtnNext->click();
}

// --- Transport -------------------------------------------------------------------------

void TFmPlayer::SBtnPlayClick()
{
    // A paused or stepped item goes on from its picture; in other states the item is opened anew.
    const TPlayState state = FFPlayer->PlayState();
    if (state == TPlayState::psPause || state == TPlayState::psStep)
        FFPlayer->Resume();
    else
        PlayCurrent();
}

void TFmPlayer::SBtnPauseClick()
{
    FFPlayer->TogglePause();
}

void TFmPlayer::SBtnStopClick()
{
    // Saved first, which also takes the item out, so position reports arriving after this are not
    // recorded.
    RememberPosition();
    FFPlayer->Stop(false);
}

void TFmPlayer::SBtnPreviousClick()
{
    if (ArchiveNode *previous = SiblingMedia(FPlayNode.get(), false)) {
        // SiblingMedia returns a bare node; sameTree makes the handle that FPlayNode keeps.
        FPlayNode = FPlayNode.sameTree(previous);
        PlayNode(FPlayNode);
    }
    SetPlayBtnEnabled();
}

void TFmPlayer::SBtnNextClick()
{
    if (ArchiveNode *next = SiblingMedia(FPlayNode.get(), true)) {
        FPlayNode = FPlayNode.sameTree(next);
        PlayNode(FPlayNode);
    }
    SetPlayBtnEnabled();
}

// A width or height of 0 counts as no picture, which keeps frame stepping off until a size is
// known.
bool TFmPlayer::HasPlayingPicture() const
{
    const TPlayState state = FFPlayer->PlayState();
    return state != TPlayState::psStop && state != TPlayState::psEnd && FVideoWidth > 0 && FVideoHeight > 0;
}

void TFmPlayer::MnStepForwardClick()
{
    if (HasPlayingPicture())
        FFPlayer->StepFrame(true);
}

void TFmPlayer::MnStepBackwardClick()
{
    if (HasPlayingPicture())
        FFPlayer->StepFrame(false);
}

void TFmPlayer::MnLoopStartClick()
{
    const TPlayState state = FFPlayer->PlayState();
    if (state != TPlayState::psStop && state != TPlayState::psEnd)
        FFPlayer->SetLoopStart(FFPlayer->CurrentPTS());
}

void TFmPlayer::MnLoopEndClick()
{
    const TPlayState state = FFPlayer->PlayState();
    // A loop end that is accepted starts the loop at once by jumping to its start. LoopStart() is
    // dereferenced unchecked, so SetLoopEnd must return true only with a start set.
    if (state != TPlayState::psStop && state != TPlayState::psEnd && FFPlayer->SetLoopEnd(FFPlayer->CurrentPTS()))
        FFPlayer->Seek(*FFPlayer->LoopStart());
}

void TFmPlayer::MnLoopClearClick()
{
    FFPlayer->ClearLoop();
}

void TFmPlayer::MnExitClick()
{
    // Goes through closeEvent, which saves the position and the settings.
    close();
}

void TFmPlayer::CopyTransportEnabled(const MenuItems &items)
{
    items.play->setEnabled(SBtnPlay->isEnabled());
    items.pause->setEnabled(SBtnPause->isEnabled());
    items.stop->setEnabled(SBtnStop->isEnabled());
    items.previous->setEnabled(SBtnPrevious->isEnabled());
    items.next->setEnabled(SBtnNext->isEnabled());
    items.stepForward->setEnabled(HasPlayingPicture());
    items.stepBackward->setEnabled(HasPlayingPicture());
    const TPlayState state = FFPlayer->PlayState();
    const bool running = state != TPlayState::psStop && state != TPlayState::psEnd;
    items.loopStart->setEnabled(running);
    // An end can be set once there is a start, while clearing needs just a start and works when
    // stopped too.
    items.loopEnd->setEnabled(running && FFPlayer->LoopStart().has_value());
    items.loopClear->setEnabled(FFPlayer->LoopStart().has_value());
}

void TFmPlayer::SeekBy(int64_t microseconds)
{
    const TPlayState state = FFPlayer->PlayState();
    if (state == TPlayState::psStop || state == TPlayState::psEnd)
        return;
    // At 3 seconds, 5 back gives 0, not a negative time; at 118 of 120 seconds, 5 forward gives
    // 120. When the length is unknown only the lower bound applies.
    int64_t target = std::max<int64_t>(0, FFPlayer->CurrentPTS() + microseconds);
    if (FDuration > 0)
        target = std::min(target, FDuration);
    FFPlayer->Seek(target);
}

void TFmPlayer::TrackBar1Change()
{
    if (FTrackChanging)
        return;
    // Value 90 of 360 with a length of 120'000'000 gives 30'000'000; an unknown length gives 0.
    const int64_t target = SeekTargetFor(TrackBar1->value(), TrackBar1->maximum(), FDuration);
    if (PrimaryButtonDown()) {
        // While the thumb is held the time shows where it stands; the seek waits for the release.
        if (FDuration > 0)
            LabelTime->setText(FormatPlayTime(target) + QStringLiteral(" / ") + FDurationStr);
        return;
    }
    // Reached with the button up: for moves made without it, such as by key, and for the call that
    // eventFilter makes after a release.
    FFPlayer->Seek(target);
}

bool TFmPlayer::eventFilter(QObject *watched, QEvent *event)
{
    // A drag or a page click seeks once, when the button comes up.
    if (watched == TrackBar1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The filter sees the release before the slider does, so the seek is put off until the
        // slider has handled it. Until then the flag keeps position reports from moving the thumb
        // away from where it was let go.
        m_seekOnRelease = true;
        QTimer::singleShot(0, this, [this] {
            m_seekOnRelease = false;
            TrackBar1Change();
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Display ----------------------------------------------------------------------------

void TFmPlayer::SizeWindowToPicture(DisplaySize size, bool centre)
{
    // Applies pending layout changes first, such as a menu bar just shown again; with an old panel
    // size the window size worked out below would be wrong.
    layout()->activate();
    centralWidget()->layout()->activate();
    const QSize target = TargetPictureSize(QSize(FVideoWidth, FVideoHeight), size);
    // The constructor's minimum of 333x150 holds for small pictures, whose panel then is larger
    // than the target.
    const QSize client = WindowSizeForPanel(this->size(), PanelPlay->size(), target).expandedTo(minimumSize());
    // Before the first show the window has no frame yet: its frame is estimated, so that the
    // controls do not end up below the screen once the window manager adds one.
    const QMargins frame = WindowFrameMargins(this);
    const QSize frameExtra = QSize(0, 0).grownBy(frame);
    // geometry() leaves out the frame while the work area has to hold it, so the margins are added
    // here and removed again before setGeometry. With a frame 4 wide and 30 high on top, a client
    // corner at (100, 130) becomes (96, 100).
    const QPoint frameCorner = geometry().topLeft() - QPoint(frame.left(), frame.top());
    const QRect workArea = screen()->availableGeometry();
    const QRect outer = centre ? CentreInWorkArea(client + frameExtra, workArea)
                               : FitToWorkArea(QRect(frameCorner, client + frameExtra), workArea);
    setGeometry(outer.marginsRemoved(frame));
    // Lays out at once, so that the panel has its new size when this returns.
    layout()->activate();
    centralWidget()->layout()->activate();
}

void TFmPlayer::RestoreNormalState()
{
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

// The member pointer names the same entry in both menus' MenuItems. The size is also kept for the
// items opened later.
void TFmPlayer::MnSizeClick(QAction *MenuItems::*item, DisplaySize size)
{
    checkTwins(item);
    FDisplaySize = size;
    // Sizing a full-screen window would leave it frameless at a window's size.
    if (FFullScreen)
        MnFullScreenClick();
    RestoreNormalState();
    SizeWindowToPicture(size, true);
}

void TFmPlayer::MnSize50Click()
{
    MnSizeClick(&MenuItems::size50, DisplaySize::Half);
}

void TFmPlayer::MnSize100Click()
{
    MnSizeClick(&MenuItems::size100, DisplaySize::Actual);
}

void TFmPlayer::MnSize200Click()
{
    MnSizeClick(&MenuItems::size200, DisplaySize::Double);
}

void TFmPlayer::MnFullScreenClick()
{
    // Flipped before the calls below, because SetStayOnTop refuses to drop the flag while
    // FFullScreen is set.
    FFullScreen = !FFullScreen;
    FPopupItems.fullScreen->setChecked(FFullScreen);
    FMainItems.fullScreen->setChecked(FFullScreen);
    menuBar()->setVisible(!FFullScreen);
    PanelBottom->setVisible(!FFullScreen);
    if (FFullScreen) {
        // Taken before the state changes, as it is what leaving full screen goes back to.
        FNormalGeometry = geometry();
        SetStayOnTop(true);
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    } else {
        RestoreNormalState();
        SetStayOnTop(WantsOnTop(FTopState, FFPlayer->PlayState()));
        // The window manager may still report the full screen's size when the flags change.
        if (FNormalGeometry.isValid())
            setGeometry(FNormalGeometry);
    }
}

void TFmPlayer::SetStayOnTop(bool onTop)
{
    // Full screen stays on top; the on-top mode applies again when it is left.
    if (FFullScreen && !onTop)
        return;
    // Changing a window flag hides the window and may recreate it, so an unchanged value is left
    // alone.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // setWindowFlag has hidden the window, so it is shown again, but not if it was hidden before,
    // as during construction.
    if (shown)
        show();
}

void TFmPlayer::MnNoTopClick()
{
    checkTwins(&MenuItems::noTop);
    // Stored in full screen too, where the call below has no effect; MnFullScreenClick reads it on
    // leaving.
    FTopState = 0;
    SetStayOnTop(false);
}

void TFmPlayer::MnPlayTopClick()
{
    checkTwins(&MenuItems::playTop);
    FTopState = 1;
    SetStayOnTop(WantsOnTop(FTopState, FFPlayer->PlayState()));
}

void TFmPlayer::MnTopAlwaysClick()
{
    checkTwins(&MenuItems::topAlways);
    FTopState = 2;
    SetStayOnTop(true);
}

// --- Speed, audio streams, channels ---------------------------------------------------

void TFmPlayer::MnSpeedClick(size_t index)
{
    // The index counts into PlaySpeeds and into both menus' speeds alike, so all three must keep
    // the same order.
    FPopupItems.speeds[index]->setChecked(true);
    FMainItems.speeds[index]->setChecked(true);
    SetPlaySpeed(PlaySpeeds[index].factor);
}

void TFmPlayer::SetPlaySpeed(int speed)
{
    const SpeedSetting setting = SpeedSettingFor(speed);
    FFPlayer->SetSyncType(setting.syncType);
    // Normal speed carries no rate, so the player's last one stays set and only the sync type
    // changes.
    if (setting.playbackSpeed)
        FFPlayer->SetPlaybackSpeed(*setting.playbackSpeed);
    FFPlayer->Seek(FFPlayer->CurrentPTS());
}

void TFmPlayer::RebuildAudioStreamMenus()
{
    const std::vector<AudioStreamItem> streams = AudioStreamItems(StreamFactsOf(*FFPlayer));
    for (QMenu *menu : {FPopupItems.language, FMainItems.language}) {
        menu->clear();
        auto *group = new QActionGroup(menu);
        for (const AudioStreamItem &stream : streams) {
            QAction *action = menu->addAction(stream.caption);
            action->setCheckable(true);
            // The menu position and the stream index differ as soon as a file has other streams,
            // so the action carries the latter.
            action->setData(stream.stream);
            group->addAction(action);
            connect(action, &QAction::triggered, this, [this, menu, action] { MnAudioStreamItemClick(menu, action); });
        }
        menu->setEnabled(!streams.empty());
        // The first audio stream is checked here and given to the player below, so that menus and
        // player agree after each open.
        if (!streams.empty())
            menu->actions().front()->setChecked(true);
        // A single stream is shown checked but cannot be clicked, as there is nothing to switch
        // to.
        if (streams.size() == 1)
            menu->actions().front()->setEnabled(false);
    }
    if (!streams.empty())
        FFPlayer->SetAudioStreamIndex(streams.front().stream);
}

void TFmPlayer::MnAudioStreamItemClick(QMenu *menuOfItem, QAction *clicked)
{
    // Both menus are filled from one list, so the clicked item's twin stands at the same position.
    // An action that is not found gives -1 and checks nothing.
    const qsizetype index = menuOfItem->actions().indexOf(clicked);
    for (QMenu *menu : {FPopupItems.language, FMainItems.language}) {
        if (index >= 0 && index < menu->actions().size())
            menu->actions().at(index)->setChecked(true);
    }
    FFPlayer->SetAudioStreamIndex(clicked->data().toInt());
    FFPlayer->Seek(FFPlayer->CurrentPTS());
}

void TFmPlayer::RebuildSubtitleMenus()
{
    const std::vector<SubtitleStreamItem> items = SubtitleStreamItems(SubtitleFactsOf(*FFPlayer));
    // Unlike the audio menus, these follow the stream the player already shows, instead of setting
    // one.
    const int shown = FFPlayer->SubtitleStreamIndex();
    for (QMenu *menu : {FPopupItems.subtitles, FMainItems.subtitles}) {
        menu->clear();
        auto *group = new QActionGroup(menu);
        for (const SubtitleStreamItem &item : items) {
            QAction *action = menu->addAction(item.caption);
            action->setCheckable(true);
            action->setData(item.stream);
            action->setChecked(item.stream == shown);
            group->addAction(action);
            connect(action, &QAction::triggered, this, [this, menu, action] { MnSubtitleItemClick(menu, action); });
        }
        // The off item is in the list whatever the file holds, so more than one item means that
        // there is a subtitle stream.
        menu->setEnabled(items.size() > 1);
    }
}

void TFmPlayer::MnSubtitleItemClick(QMenu *menuOfItem, QAction *clicked)
{
    const qsizetype index = menuOfItem->actions().indexOf(clicked);
    for (QMenu *menu : {FPopupItems.subtitles, FMainItems.subtitles}) {
        if (index >= 0 && index < menu->actions().size())
            menu->actions().at(index)->setChecked(true);
    }
    FFPlayer->SetSubtitleStreamIndex(clicked->data().toInt());
}

void TFmPlayer::MnLeftChannelClick()
{
    checkTwins(&MenuItems::leftChannel);
    // Stored before the hook is switched on, so that the hook's first block already uses this
    // channel.
    FAudioChannel = int(AudioChannel::Left);
    FFPlayer->SetAudioHook(true);
}

void TFmPlayer::MnRightChannelClick()
{
    checkTwins(&MenuItems::rightChannel);
    FAudioChannel = int(AudioChannel::Right);
    FFPlayer->SetAudioHook(true);
}

void TFmPlayer::MnStereoClick()
{
    checkTwins(&MenuItems::stereo);
    FAudioChannel = int(AudioChannel::Stereo);
    // Stereo needs no change to the samples, so the hook is switched off.
    FFPlayer->SetAudioHook(false);
}

// --- Volume and mute --------------------------------------------------------------------

void TFmPlayer::ApplyVolume(int volume)
{
    // Volume keys and menu steps can ask for one past either end: 129 becomes 128 and -1 becomes
    // 0.
    FAudioVolume = std::clamp(volume, 0, MaxVolume);
    FFPlayer->SetAudioVolume(FAudioVolume);
    TrackBarVolume->setValue(FAudioVolume);
    // The main menu's twins stay enabled and repeat the bound.
    FPopupItems.volumeInc->setEnabled(FAudioVolume < MaxVolume);
    FPopupItems.volumeDec->setEnabled(FAudioVolume > 0);
}

void TFmPlayer::MnVolumeDecClick()
{
    ApplyVolume(FAudioVolume - 1);
}

void TFmPlayer::MnVolumeIncClick()
{
    ApplyVolume(FAudioVolume + 1);
}

// FAudioVolume is left alone, so sound comes back at the level it had; the volume slider is
// disabled meanwhile.
void TFmPlayer::ApplyMute(bool mute)
{
    FAudioMute = mute;
    FPopupItems.mute->setChecked(mute);
    FMainItems.mute->setChecked(mute);
    TrackBarVolume->setEnabled(!mute);
    FFPlayer->SetMute(mute);
    SBtnVolume->setIcon(GlyphIcon(mute ? Glyph::SoundOff : Glyph::SoundOn));
}

void TFmPlayer::MnMuteClick()
{
    ApplyMute(!FAudioMute);
}

void TFmPlayer::MnDefaultClick()
{
    if (FFullScreen)
        MnFullScreenClick();
    RestoreNormalState();
    MnNoTopClick();
    MnSize100Click();
    // Entry 5 of PlaySpeeds has the factor 0, normal speed; it has to be changed along with that
    // table.
    MnSpeedClick(5);
    MnStereoClick();
    ApplyMute(false);
    ApplyVolume(DefaultVolume);
}

// --- Settings and closing ---------------------------------------------------------------

void TFmPlayer::LoadPlayerSettings()
{
    const PlayerSettings settings = SettingsFile().readPlayer();
    // Stored values other than 1 and 2 count as not on top.
    if (settings.TopState == 2)
        MnTopAlwaysClick();
    else if (settings.TopState == 1)
        MnPlayTopClick();
    else
        MnNoTopClick();
    ApplyMute(settings.AudioMute);
    ApplyVolume(settings.AudioVolume);
    // Set to the opposite because MnResumeClick toggles it: a stored true becomes false here and
    // true again there, with both menu items checked to match.
    FResumePlayback = !settings.ResumePlayback;
    MnResumeClick();
}

void TFmPlayer::SavePlayerSettings()
{
    SettingsFile().writePlayer({FTopState, FAudioMute, FAudioVolume, FResumePlayback});
}

void TFmPlayer::MnResumeClick()
{
    // Switched off, positions are neither looked up nor recorded, but those already stored stay in
    // their file.
    FResumePlayback = !FResumePlayback;
    FPopupItems.resume->setChecked(FResumePlayback);
    FMainItems.resume->setChecked(FResumePlayback);
}

void TFmPlayer::closeEvent(QCloseEvent *event)
{
    // Recorded before the player is stopped, as in SBtnStopClick.
    RememberPosition();
    SavePlayerSettings();
    // Nothing of the film stays in memory behind a closed window.
    PanelPlay->clearFrame();
    FFPlayer->Stop(false);
    event->accept();
    QMainWindow::closeEvent(event);
}

} // namespace arkelo
