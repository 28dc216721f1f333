#include "UnitPlayer.h"

#include "AudioStreamMenu.h"
#include "MediaSiblings.h"
#include "PlaySpeeds.h"
#include "PlayerControls.h"
#include "PositionSlider.h"
#include "VideoPanel.h"
#include "core/archive/ItemTexts.h"
#include "core/media/MediaPack.h"
#include "gui/app/Dialogs.h"
#include "gui/app/Settings.h"
#include "gui/browser/PanelGlyphs.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace arkelo {

namespace {

const QString PlayerCaption = QStringLiteral("Arkelo - 视频播放器");
const QString ZeroTime = QStringLiteral("00:00:00 / 00:00:00");
constexpr int DefaultVolume = 64;
constexpr int MaxVolume = 128;
constexpr int64_t KeySeekStep = 5'000'000;

QToolButton *transportButton(QWidget *parent, const char *name, const QString &hint, Glyph glyph)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setIcon(GlyphIcon(glyph));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(24, 24);
    // The keys belong to the window, not to whichever button was clicked last.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Object names: the context menu's items as they are, the main menu's with a 1 behind.
QString itemName(const char *name, bool mainMenu)
{
    return QString::fromLatin1(name) + (mainMenu ? QStringLiteral("1") : QString());
}

SeekOrigin ReaderOrigin(TSeekOrigin origin)
{
    switch (origin) {
    case TSeekOrigin::soCurrent:
        return SeekOrigin::Current;
    case TSeekOrigin::soEnd:
        return SeekOrigin::End;
    case TSeekOrigin::soBeginning:
        break;
    }
    return SeekOrigin::Beginning;
}

bool PrimaryButtonDown()
{
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

} // namespace

TFmPlayer::TFmPlayer(QWidget *parent)
    : QMainWindow(parent), FFPlayer(std::make_unique<TFFPlayer>())
{
    setObjectName(QStringLiteral("FmPlayer"));
    setMinimumSize(333, 150);
    buildControls();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    buildMenu(PopupMenu1, FPopupItems, false);
    MnPlay0 = menuBar()->addMenu(QStringLiteral("播放(&P)"));
    MnPlay0->setObjectName(QStringLiteral("MnPlay0"));
    MnSettings = menuBar()->addMenu(QStringLiteral("设置(&S)"));
    MnSettings->setObjectName(QStringLiteral("MnSettings"));
    buildMenu(nullptr, FMainItems, true);
    addKeys();

    connect(MnPlay0, &QMenu::aboutToShow, this, [this] { CopyTransportEnabled(FMainItems); });
    PanelPlay->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PanelPlay, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        CopyTransportEnabled(FPopupItems);
        PopupMenu1->popup(PanelPlay->mapToGlobal(at));
    });

    connect(FFPlayer.get(), &TFFPlayer::OnFileOpen, this, &TFmPlayer::FFPlayerFileOpen);
    connect(FFPlayer.get(), &TFFPlayer::OnOpenFailed, this, &TFmPlayer::FFPlayerOpenFailed);
    connect(FFPlayer.get(), &TFFPlayer::OnPosition, this, &TFmPlayer::FFPlayerPosition);
    connect(FFPlayer.get(), &TFFPlayer::OnState, this, &TFmPlayer::FFPlayerState);
    FFPlayer->OnAudioHook = [this](int64_t, int16_t *samples, int32_t bytes, int32_t, int32_t channels) {
        ApplyAudioChannel(AudioChannel(FAudioChannel.load(std::memory_order_relaxed)), samples, bytes, channels);
    };

    MAA.OnOpen = [this] { return MAAOpen(); };
    MAA.OnRead = [this](void *buffer, int32_t count) { return MAARead(buffer, count); };
    MAA.OnSeek = [this](int64_t offset, TSeekOrigin origin) { return MAASeek(offset, origin); };
    MAA.OnWrite = [](const void *buffer, int32_t count) { return ItemContentReader::write(buffer, count); };
    MAA.OnClose = [this] { MAAClose(); };

    LoadPlayerSettings();
    setWindowTitle(PlayerCaption);
    resize(384, 322);
    if (const QScreen *shown = screen())
        move(CentreInWorkArea(frameGeometry().size(), shown->availableGeometry()).topLeft());
}

TFmPlayer::~TFmPlayer()
{
    // The last stop is no news for a window that is going.
    FFPlayer->disconnect(this);
    FFPlayer->Stop(true);
}

void TFmPlayer::buildControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    PanelPlay = new TVideoPanel(client);
    connect(PanelPlay, &TVideoPanel::clicked, this, &TFmPlayer::SBtnPauseClick);
    connect(PanelPlay, &TVideoPanel::doubleClicked, this, &TFmPlayer::MnFullScreenClick);

    PanelBottom = new QWidget(client);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    PanelBottom->setFixedHeight(68);

    TrackBar1 = new TPositionSlider(PanelBottom);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 100);
    TrackBar1->setPageStep(5);
    TrackBar1->setFocusPolicy(Qt::NoFocus);
    TrackBar1->setFixedHeight(20);
    TrackBar1->installEventFilter(this);
    connect(TrackBar1, &QSlider::valueChanged, this, &TFmPlayer::TrackBar1Change);
    LabelTime = new QLabel(ZeroTime, PanelBottom);
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    LabelTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // At least the 112 pixels of its box, wider where the font needs it.
    LabelTime->setFixedWidth(std::max(112, LabelTime->fontMetrics().horizontalAdvance(ZeroTime) + 8));
    LabelTime->setEnabled(false);

    SBtnPlay = transportButton(PanelBottom, "SBtnPlay", QStringLiteral("播放"), Glyph::Play);
    SBtnPause = transportButton(PanelBottom, "SBtnPause", QStringLiteral("暂停"), Glyph::Pause);
    SBtnStop = transportButton(PanelBottom, "SBtnStop", QStringLiteral("停止"), Glyph::Stop);
    SBtnPrevious = transportButton(PanelBottom, "SBtnPrevious", QStringLiteral("上一个"), Glyph::Previous);
    SBtnNext = transportButton(PanelBottom, "SBtnNext", QStringLiteral("下一个"), Glyph::Next);
    SBtnVolume = transportButton(PanelBottom, "SBtnVolume", QStringLiteral("静音"), Glyph::SoundOn);
    for (QToolButton *button : {SBtnPlay, SBtnPause, SBtnStop, SBtnPrevious, SBtnNext})
        button->setEnabled(false);
    connect(SBtnPlay, &QToolButton::clicked, this, &TFmPlayer::SBtnPlayClick);
    connect(SBtnPause, &QToolButton::clicked, this, &TFmPlayer::SBtnPauseClick);
    connect(SBtnStop, &QToolButton::clicked, this, &TFmPlayer::SBtnStopClick);
    connect(SBtnPrevious, &QToolButton::clicked, this, &TFmPlayer::SBtnPreviousClick);
    connect(SBtnNext, &QToolButton::clicked, this, &TFmPlayer::SBtnNextClick);
    connect(SBtnVolume, &QToolButton::clicked, this, &TFmPlayer::MnMuteClick);

    TrackBarVolume = new QSlider(Qt::Horizontal, PanelBottom);
    TrackBarVolume->setObjectName(QStringLiteral("TrackBarVolume"));
    TrackBarVolume->setRange(0, MaxVolume);
    TrackBarVolume->setValue(DefaultVolume);
    TrackBarVolume->setPageStep(5);
    TrackBarVolume->setFocusPolicy(Qt::NoFocus);
    TrackBarVolume->setFixedWidth(80);
    connect(TrackBarVolume, &QSlider::valueChanged, this, &TFmPlayer::ApplyVolume);

    TimerNext = new QTimer(this);
    TimerNext->setObjectName(QStringLiteral("TimerNext"));
    TimerNext->setSingleShot(true);
    TimerNext->setInterval(20);
    connect(TimerNext, &QTimer::timeout, this, &TFmPlayer::TimerNextTimer);

    auto *trackRow = new QHBoxLayout;
    trackRow->setContentsMargins(8, 0, 8, 0);
    trackRow->setSpacing(0);
    trackRow->addWidget(TrackBar1, 1);
    trackRow->addWidget(LabelTime);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(8, 8, 8, 8);
    buttonRow->setSpacing(16);
    for (QToolButton *button : {SBtnPlay, SBtnPause, SBtnStop, SBtnPrevious, SBtnNext})
        buttonRow->addWidget(button);
    buttonRow->addStretch(1);
    buttonRow->addWidget(SBtnVolume);
    buttonRow->addSpacing(-12);
    buttonRow->addWidget(TrackBarVolume);
    auto *bottom = new QVBoxLayout(PanelBottom);
    bottom->setContentsMargins(0, 8, 0, 0);
    bottom->setSpacing(0);
    bottom->addLayout(trackRow);
    bottom->addLayout(buttonRow);

    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PanelPlay, 1);
    layout->addWidget(PanelBottom);
}

void TFmPlayer::buildMenu(QMenu *menu, MenuItems &items, bool mainMenu)
{
    const auto add = [this, mainMenu](QMenu *into, const QString &caption, const char *name, auto handler) {
        QAction *action = into->addAction(caption);
        action->setObjectName(itemName(name, mainMenu));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    const auto radio = [](const QList<QAction *> &actions) {
        auto *group = new QActionGroup(actions.front());
        for (QAction *action : actions) {
            action->setCheckable(true);
            group->addAction(action);
        }
    };
    const auto submenu = [](QMenu *into, const QString &caption) { return into->addMenu(caption); };

    QMenu *transport = mainMenu ? MnPlay0 : menu;
    QMenu *settings = mainMenu ? MnSettings : menu;
    items.play = add(transport, mainMenu ? QStringLiteral("播放(&P)") : QStringLiteral("播放"), "MnPlay",
                     &TFmPlayer::SBtnPlayClick);
    items.pause = add(transport, mainMenu ? QStringLiteral("暂停(&A)") : QStringLiteral("暂停"), "MnPause",
                      &TFmPlayer::SBtnPauseClick);
    items.stop = add(transport, mainMenu ? QStringLiteral("停止(&S)") : QStringLiteral("停止"), "MnStop",
                     &TFmPlayer::SBtnStopClick);
    items.previous = add(transport, mainMenu ? QStringLiteral("上个(&R)") : QStringLiteral("上一个"), "MnPrevious",
                         &TFmPlayer::SBtnPreviousClick);
    items.next = add(transport, mainMenu ? QStringLiteral("下个(&N)") : QStringLiteral("下一个"), "MnNext",
                     &TFmPlayer::SBtnNextClick);
    transport->addSeparator();
    if (mainMenu) {
        QAction *exit = transport->addAction(QStringLiteral("退出(&X)"));
        exit->setObjectName(QStringLiteral("MnExit"));
        connect(exit, &QAction::triggered, this, &TFmPlayer::MnExitClick);
    }

    items.fullScreen = add(settings, QStringLiteral("全屏幕 (Esc)"), "MnFullScreen", &TFmPlayer::MnFullScreenClick);
    items.fullScreen->setCheckable(true);
    settings->addSeparator();

    QMenu *top = submenu(settings, QStringLiteral("顶部显示"));
    items.noTop = add(top, QStringLiteral("从不顶部显示(&N)"), "MnNoTop", &TFmPlayer::MnNoTopClick);
    items.playTop = add(top, QStringLiteral("播放时顶部显示(&P)"), "MnPlayTop", &TFmPlayer::MnPlayTopClick);
    items.topAlways = add(top, QStringLiteral("总是顶部显示(&A)"), "MnTopAlways", &TFmPlayer::MnTopAlwaysClick);
    radio({items.noTop, items.playTop, items.topAlways});
    items.noTop->setChecked(true);

    QMenu *sizes = submenu(settings, QStringLiteral("显示尺寸"));
    items.size50 = add(sizes, QStringLiteral("&50%"), "MnSize50", &TFmPlayer::MnSize50Click);
    items.size100 = add(sizes, QStringLiteral("&100%"), "MnSize100", &TFmPlayer::MnSize100Click);
    items.size200 = add(sizes, QStringLiteral("&200%"), "MnSize200", &TFmPlayer::MnSize200Click);
    radio({items.size50, items.size100, items.size200});
    items.size100->setChecked(true);

    QMenu *speeds = submenu(settings, QStringLiteral("播放速度"));
    for (size_t index = 0; index < PlaySpeeds.size(); ++index) {
        const PlaySpeed &speed = PlaySpeeds[index];
        items.speeds[index] = add(speeds, QString::fromUtf16(speed.caption), speed.objectName,
                                  [this, index] { MnSpeedClick(index); });
    }
    radio(QList<QAction *>(items.speeds.begin(), items.speeds.end()));
    settings->addSeparator();
    items.speeds[5]->setChecked(true);

    items.language = submenu(settings, QStringLiteral("语言"));
    items.language->setObjectName(itemName("MnLanguage", mainMenu));
    items.language->setEnabled(false);

    QMenu *channels = submenu(settings, QStringLiteral("声道"));
    items.leftChannel = add(channels, QStringLiteral("左声道(&L)"), "MnLeftChannel", &TFmPlayer::MnLeftChannelClick);
    items.rightChannel =
        add(channels, QStringLiteral("右声道(&R)"), "MnRightChannel", &TFmPlayer::MnRightChannelClick);
    items.stereo = add(channels, QStringLiteral("立体声(&S)"), "MnStereo", &TFmPlayer::MnStereoClick);
    radio({items.leftChannel, items.rightChannel, items.stereo});
    items.stereo->setChecked(true);

    // The main menu's items carry the keys; the context menu's only show them, since one
    // key may belong to one action of a window.
    QMenu *volume = submenu(settings, QStringLiteral("音量"));
    const auto keyed = [&](const QString &caption, const char *name, auto handler, Qt::Key key) {
        const QKeySequence sequence(key);
        QAction *action = add(volume, mainMenu ? caption : caption + u'\t' + sequence.toString(QKeySequence::NativeText),
                              name, handler);
        if (mainMenu) {
            action->setShortcut(sequence);
            addAction(action);  // heard while the menu bar is hidden in full screen too
        }
        return action;
    };
    items.mute = keyed(QStringLiteral("静音(&M)"), "MnMute", &TFmPlayer::MnMuteClick, Qt::Key_F8);
    items.mute->setCheckable(true);
    items.volumeDec = keyed(QStringLiteral("减少音量(&D)"), "MnVolumeDec", &TFmPlayer::MnVolumeDecClick, Qt::Key_F9);
    items.volumeInc = keyed(QStringLiteral("增加音量(&I)"), "MnVolumeInc", &TFmPlayer::MnVolumeIncClick, Qt::Key_F10);
    settings->addSeparator();
    items.defaults = add(settings, QStringLiteral("默认(&D)"), "MnDefault", &TFmPlayer::MnDefaultClick);
}

void TFmPlayer::addKeys()
{
    const auto addKey = [this](QKeySequence key, auto handler) {
        auto *action = new QAction(this);
        action->setShortcut(key);
        action->setAutoRepeat(false);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    addKey(Qt::Key_Escape, &TFmPlayer::MnFullScreenClick);
    // The keys a player's users reach for.
    addKey(Qt::Key_Space, [this] {
        if (SBtnPause->isEnabled())
            SBtnPauseClick();
        else if (SBtnPlay->isEnabled())
            SBtnPlayClick();
    });
    addKey(Qt::Key_Left, [this] { SeekBy(-KeySeekStep); });
    addKey(Qt::Key_Right, [this] { SeekBy(KeySeekStep); });
}

void TFmPlayer::checkTwins(QAction *MenuItems::*item)
{
    (FPopupItems.*item)->setChecked(true);
    (FMainItems.*item)->setChecked(true);
}

void TFmPlayer::PlayNode(const NodeHandle &node, const QString &password)
{
    if (const ArchiveNode *chosen = node.get()) {
        FPlayNode = node;
        setWindowTitle(chosen->name() + QStringLiteral(" - ") + PlayerCaption);
        SetPlayBtnEnabled();
    }
    {
        const auto lock = MAA.Lock();
        FPassword = password;
    }
    PlayCurrent();
}

void TFmPlayer::PlayCurrent()
{
    const ArchiveNode *playing = FPlayNode.get();
    if (!playing || !m_archive)
        return;
    if (!LoadMediaPack(MediaPackFolder())) {
        ShowWarning(this, MsgCaption::Hint, QStringLiteral("视频播放器载入库文件失败。"));
        return;
    }
    // The player stops the previous item, and with it every read, before it opens this one.
    FFPlayer->Stop(true);
    {
        const auto lock = MAA.Lock();
        FArchiveFileName = m_archive->fileName;
        FPFInfo = playing->info();
    }
    FFPlayer->TryOpen(MAA.Url(), PanelPlay, false);
}

void TFmPlayer::clearNode()
{
    FFPlayer->Stop(true);
    ReleaseStream();
    FPlayNode = {};
    {
        const auto lock = MAA.Lock();
        FPassword.clear();
    }
    setWindowTitle(PlayerCaption);
    SetPlayBtnEnabled();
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
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        SizeWindowToPicture(FDisplaySize, false);

    const ArchiveNode *playing = FPlayNode.get();
    FDuration = playing ? playing->info().Duration : -1;
    FDurationStr = FormatPlayTime(FDuration);
    LabelTime->setText(FormatPlayTime(0) + QStringLiteral(" / ") + FDurationStr);
    LabelTime->setEnabled(true);

    const QSignalBlocker quiet(TrackBar1);
    TrackBar1->setRange(0, TrackBar1->width());
    TrackBar1->setPageStep(TrackBar1->width() / 40);
    TrackBar1->setThumbShown(FDuration > 0);
    TrackBar1->setEnabled(true);
    TrackBar1->setValue(0);

    RebuildAudioStreamMenus();
}

void TFmPlayer::FFPlayerOpenFailed()
{
    ShowWarning(this, MsgCaption::Hint, QStringLiteral("打开视频文件失败。"));
}

void TFmPlayer::FFPlayerPosition(qint64 pts)
{
    LabelTime->setText(FormatPlayTime(pts) + QStringLiteral(" / ") + FormatPlayTime(FDuration));
    // The user's hand on the thumb wins over the player.
    if (FTrackChanging || TrackBar1->isSliderDown() || (PrimaryButtonDown() && TrackBar1->underMouse()))
        return;
    if (const std::optional<int> position = SliderPositionFor(pts, FDuration, TrackBar1->maximum())) {
        FTrackChanging = true;
        TrackBar1->setValue(*position);
        FTrackChanging = false;
    }
}

void TFmPlayer::FFPlayerState(TPlayState state)
{
    SBtnPlay->setToolTip(QStringLiteral("播放"));
    const TransportControls controls = TransportFor(state);
    if (controls.play)
        SBtnPlay->setEnabled(*controls.play && FPlayNode.get());
    if (controls.pause)
        SBtnPause->setEnabled(*controls.pause);
    if (controls.stop)
        SBtnStop->setEnabled(*controls.stop);
    if (controls.resumeHint)
        SBtnPlay->setToolTip(QStringLiteral("继续"));

    switch (state) {
    case TPlayState::psPlay:
        TrackBar1->setEnabled(true);
        TrackBar1->setThumbShown(true);
        [[fallthrough]];
    case TPlayState::psPause:
    case TPlayState::psResume:
        if (FTopState == 1)
            SetStayOnTop(IsPlaying(state));
        break;
    case TPlayState::psStop:
        ResetTrackBar();
        LabelTime->setText(ZeroTime);
        LabelTime->setEnabled(false);
        if (FTopState == 1)
            SetStayOnTop(false);
        PanelPlay->clearFrame();
        break;
    case TPlayState::psEnd:
        if (SBtnNext->isEnabled()) {
            TimerNext->start();
        } else {
            FFPlayer->Stop(false);
            if (FFullScreen)
                MnFullScreenClick();
        }
        break;
    case TPlayState::psStep:
        break;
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

void TFmPlayer::TimerNextTimer()
{
    TimerNext->stop();
    if (SBtnNext->isEnabled())
        SBtnNext->click();
}

// --- Transport -------------------------------------------------------------------------

void TFmPlayer::SBtnPlayClick()
{
    if (FFPlayer->PlayState() == TPlayState::psPause)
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
    FFPlayer->Stop(false);
}

void TFmPlayer::SBtnPreviousClick()
{
    if (ArchiveNode *previous = SiblingMedia(FPlayNode.get(), false)) {
        FPlayNode = FPlayNode.sameTree(previous);
        PlayNode(FPlayNode, FPassword);
    }
    SetPlayBtnEnabled();
}

void TFmPlayer::SBtnNextClick()
{
    if (ArchiveNode *next = SiblingMedia(FPlayNode.get(), true)) {
        FPlayNode = FPlayNode.sameTree(next);
        PlayNode(FPlayNode, FPassword);
    }
    SetPlayBtnEnabled();
}

void TFmPlayer::MnExitClick()
{
    close();
}

void TFmPlayer::CopyTransportEnabled(const MenuItems &items)
{
    items.play->setEnabled(SBtnPlay->isEnabled());
    items.pause->setEnabled(SBtnPause->isEnabled());
    items.stop->setEnabled(SBtnStop->isEnabled());
    items.previous->setEnabled(SBtnPrevious->isEnabled());
    items.next->setEnabled(SBtnNext->isEnabled());
}

void TFmPlayer::SeekBy(int64_t microseconds)
{
    const TPlayState state = FFPlayer->PlayState();
    if (state == TPlayState::psStop || state == TPlayState::psEnd)
        return;
    int64_t target = std::max<int64_t>(0, FFPlayer->CurrentPTS() + microseconds);
    if (FDuration > 0)
        target = std::min(target, FDuration);
    FFPlayer->Seek(target);
}

void TFmPlayer::TrackBar1Change()
{
    if (FTrackChanging || PrimaryButtonDown())
        return;
    FFPlayer->Seek(SeekTargetFor(TrackBar1->value(), TrackBar1->maximum(), FDuration));
}

bool TFmPlayer::eventFilter(QObject *watched, QEvent *event)
{
    // A drag or a page click seeks once, when the button comes up.
    if (watched == TrackBar1 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        QTimer::singleShot(0, this, &TFmPlayer::TrackBar1Change);
    return QMainWindow::eventFilter(watched, event);
}

// --- Display ----------------------------------------------------------------------------

void TFmPlayer::SizeWindowToPicture(DisplaySize size, bool centre)
{
    layout()->activate();
    centralWidget()->layout()->activate();
    const QSize target = TargetPictureSize(QSize(FVideoWidth, FVideoHeight), size);
    const QSize client = WindowSizeForPanel(this->size(), PanelPlay->size(), target).expandedTo(minimumSize());
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    const QRect workArea = screen()->availableGeometry();
    const QRect outer = centre ? CentreInWorkArea(client + frameExtra, workArea)
                               : FitToWorkArea(QRect(frameGeometry().topLeft(), client + frameExtra), workArea);
    move(outer.topLeft());
    resize(outer.size() - frameExtra);
    layout()->activate();
    centralWidget()->layout()->activate();
}

void TFmPlayer::RestoreNormalState()
{
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
}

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
    FFullScreen = !FFullScreen;
    FPopupItems.fullScreen->setChecked(FFullScreen);
    FMainItems.fullScreen->setChecked(FFullScreen);
    menuBar()->setVisible(!FFullScreen);
    PanelBottom->setVisible(!FFullScreen);
    if (FFullScreen) {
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
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown)
        show();
}

void TFmPlayer::MnNoTopClick()
{
    checkTwins(&MenuItems::noTop);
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
    FPopupItems.speeds[index]->setChecked(true);
    FMainItems.speeds[index]->setChecked(true);
    SetPlaySpeed(PlaySpeeds[index].factor);
}

void TFmPlayer::SetPlaySpeed(int speed)
{
    const SpeedSetting setting = SpeedSettingFor(speed);
    FFPlayer->SetSyncType(setting.syncType);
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
            action->setData(stream.stream);
            group->addAction(action);
            connect(action, &QAction::triggered, this, [this, menu, action] { MnAudioStreamItemClick(menu, action); });
        }
        menu->setEnabled(!streams.empty());
        if (!streams.empty())
            menu->actions().front()->setChecked(true);
        if (streams.size() == 1)
            menu->actions().front()->setEnabled(false);
    }
    if (!streams.empty())
        FFPlayer->SetAudioStreamIndex(streams.front().stream);
}

void TFmPlayer::MnAudioStreamItemClick(QMenu *menuOfItem, QAction *clicked)
{
    const qsizetype index = menuOfItem->actions().indexOf(clicked);
    for (QMenu *menu : {FPopupItems.language, FMainItems.language}) {
        if (index >= 0 && index < menu->actions().size())
            menu->actions().at(index)->setChecked(true);
    }
    FFPlayer->SetAudioStreamIndex(clicked->data().toInt());
    FFPlayer->Seek(FFPlayer->CurrentPTS());
}

void TFmPlayer::MnLeftChannelClick()
{
    checkTwins(&MenuItems::leftChannel);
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
    FFPlayer->SetAudioHook(false);
}

// --- Volume and mute --------------------------------------------------------------------

void TFmPlayer::ApplyVolume(int volume)
{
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
    MnSpeedClick(5);
    MnStereoClick();
    ApplyMute(false);
    ApplyVolume(DefaultVolume);
}

// --- Settings and closing ---------------------------------------------------------------

void TFmPlayer::LoadPlayerSettings()
{
    const PlayerSettings settings = SettingsFile().readPlayer();
    if (settings.TopState == 2)
        MnTopAlwaysClick();
    else if (settings.TopState == 1)
        MnPlayTopClick();
    else
        MnNoTopClick();
    ApplyMute(settings.AudioMute);
    ApplyVolume(settings.AudioVolume);
}

void TFmPlayer::SavePlayerSettings()
{
    SettingsFile().writePlayer({FTopState, FAudioMute, FAudioVolume});
}

void TFmPlayer::closeEvent(QCloseEvent *event)
{
    SavePlayerSettings();
    FFPlayer->Stop(false);
    ReleaseStream();
    event->accept();
    QMainWindow::closeEvent(event);
}

// --- The item's stream ------------------------------------------------------------------

bool TFmPlayer::MAAOpen()
{
    m_reader.close();
    return m_reader.open(FArchiveFileName, FPassword, FPFInfo).ok();
}

int32_t TFmPlayer::MAARead(void *buffer, int32_t count)
{
    return m_reader.read(buffer, count);
}

int64_t TFmPlayer::MAASeek(int64_t offset, TSeekOrigin origin)
{
    return m_reader.seek(offset, ReaderOrigin(origin));
}

void TFmPlayer::MAAClose()
{
    m_reader.close();
}

void TFmPlayer::ReleaseStream()
{
    const auto lock = MAA.Lock();
    m_reader.close();
}

} // namespace arkelo
