/*
 * Builds the player window's widgets, menus and keyboard actions and connects them to TFmPlayer's
 * handlers. A button, its menu items and its key end in the same handler, so a command does the
 * same however it is given. buildControls makes the picture panel and the bottom bar; buildMenu
 * fills one MenuItems set per menu, so both menus share handlers but have separate QActions whose
 * checks must be kept equal. checkTwins does that for one item and needs both sets filled first.
 * addKeys adds the keys that no menu item carries.
 */
#include "UnitPlayer.h"

#include "AudioStreamMenu.h"
#include "PlaySpeeds.h"
#include "PlayerDefaults.h"
#include "PositionSlider.h"
#include "SubtitleOverlay.h"
#include "VideoPanel.h"
#include "gui/common/PanelGlyphs.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The player window's controls, menus and keys, built once; what they do is in UnitPlayer.cpp.

namespace arkelo {

using namespace player_defaults;

namespace {

// Makes one flat 24-pixel button with a 16-pixel icon. The parent widget owns it, so the members
// that keep the pointer never delete it. The tooltip is the only text the user gets, as no caption
// is set.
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

} // namespace

// Everything made here gets a Qt parent, directly or through a layout, so the raw pointer members
// only refer to it and the window deletes it.
void TFmPlayer::buildControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);
    PanelPlay = new TVideoPanel(client);
    // The overlay gets a function instead of a rectangle, so it can ask for the picture's place
    // whenever it needs it; a rectangle passed here would be the one from before any video was
    // opened.
    SubtitleLayer = new TSubtitleOverlay(PanelPlay, [this] { return PanelPlay->pictureRect(); });
    // A click on the picture runs the pause button's handler without asking whether that button is
    // enabled, unlike the space key in addKeys, so the handler has to cope with every play state.
    connect(PanelPlay, &TVideoPanel::clicked, this, &TFmPlayer::SBtnPauseClick);
    connect(PanelPlay, &TVideoPanel::doubleClicked, this, &TFmPlayer::MnFullScreenClick);

    PanelBottom = new QWidget(client);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    // The height is the sum of the rows below: 8 above the track row, 20 for the slider, then 8 +
    // 24 + 8 for the buttons and their margins, 68 in all. Change one of these and this number has
    // to follow.
    PanelBottom->setFixedHeight(68);

    TrackBar1 = new TPositionSlider(PanelBottom);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setRange(0, 100);
    TrackBar1->setPageStep(5);
    TrackBar1->setFocusPolicy(Qt::NoFocus);
    TrackBar1->setFixedHeight(20);
    // The window's eventFilter sees the slider's events before the slider does.
    TrackBar1->installEventFilter(this);
    connect(TrackBar1, &QSlider::valueChanged, this, &TFmPlayer::TrackBar1Change);
    LabelTime = new QLabel(ZeroTime, PanelBottom);
    LabelTime->setObjectName(QStringLiteral("LabelTime"));
    LabelTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // At least the 112 pixels of its box, wider where the font needs it.
    LabelTime->setFixedWidth(std::max(112, LabelTime->fontMetrics().horizontalAdvance(ZeroTime) + 8));
    LabelTime->setEnabled(false);

    SBtnPlay = transportButton(PanelBottom, "SBtnPlay", tr("播放"), Glyph::Play);
    SBtnPause = transportButton(PanelBottom, "SBtnPause", tr("暂停"), Glyph::Pause);
    SBtnStop = transportButton(PanelBottom, "SBtnStop", tr("停止"), Glyph::Stop);
    SBtnPrevious = transportButton(PanelBottom, "SBtnPrevious", tr("上一个"), Glyph::Previous);
    SBtnNext = transportButton(PanelBottom, "SBtnNext", tr("下一个"), Glyph::Next);
    SBtnVolume = transportButton(PanelBottom, "SBtnVolume", tr("静音"), Glyph::SoundOn);
    // With nothing opened there is nothing to control. SBtnVolume is left out on purpose: muting
    // works without an item.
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
    // Connected after setValue, so putting the slider on its default does not call ApplyVolume
    // while the window is still being built.
    connect(TrackBarVolume, &QSlider::valueChanged, this, &TFmPlayer::ApplyVolume);

    TimerNext = new QTimer(this);
    TimerNext->setObjectName(QStringLiteral("TimerNext"));
    // Each start gives one call of TimerNextTimer, 20 ms later; starting it again before that
    // restarts the wait instead of adding a second call.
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
    // Takes back 12 of the row's spacing of 16, which leaves 4 pixels between the mute button and
    // its slider, so the two read as one control.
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
    // The stretch gives all spare height to the picture; the bottom bar keeps its fixed height.
    layout->addWidget(PanelPlay, 1);
    layout->addWidget(PanelBottom);
}

// Fills `items` for one menu. For the main menu the entries go into MnPlay0 and MnSettings, which
// must exist by then, and `menu` is not used; for the context menu both halves go into `menu`
// itself.
void TFmPlayer::buildMenu(QMenu *menu, MenuItems &items, bool mainMenu)
{
    // Handlers hang on triggered, which fires when the user picks the item or presses its key but
    // not on setChecked. Code can therefore set checks to match the state without running the
    // command again.
    const auto add = [this, mainMenu](QMenu *into, const QString &caption, const char *name, auto handler) {
        QAction *action = into->addAction(caption);
        action->setObjectName(itemName(name, mainMenu));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    const auto radio = [](const QList<QAction *> &actions) {
        // The group is a child of its first action and goes away with it. It is exclusive by
        // default, but only within this menu: the twin in the other menu belongs to another group
        // and has to be checked separately.
        auto *group = new QActionGroup(actions.front());
        for (QAction *action : actions) {
            action->setCheckable(true);
            group->addAction(action);
        }
    };
    const auto submenu = [](QMenu *into, const QString &caption) { return into->addMenu(caption); };

    QMenu *transport = mainMenu ? MnPlay0 : menu;
    QMenu *settings = mainMenu ? MnSettings : menu;
    items.play = add(transport, tr("播放(&P)"), "MnPlay", &TFmPlayer::SBtnPlayClick);
    items.pause = add(transport, tr("暂停(&A)"), "MnPause", &TFmPlayer::SBtnPauseClick);
    items.stop = add(transport, tr("停止(&S)"), "MnStop", &TFmPlayer::SBtnStopClick);
    items.previous = add(transport, mainMenu ? tr("上个(&R)") : tr("上一个(&R)"), "MnPrevious",
                         &TFmPlayer::SBtnPreviousClick);
    items.next = add(transport, mainMenu ? tr("下个(&N)") : tr("下一个(&N)"), "MnNext",
                     &TFmPlayer::SBtnNextClick);
    transport->addSeparator();

    // The main menu's items carry the keys; the context menu's only show them, since one
    // key may belong to one action of a window.
    const auto keyed = [&](QMenu *into, const QString &caption, const char *name, auto handler, Qt::Key key) {
        const QKeySequence sequence(key);
        // Text behind a tab is drawn in the menu's shortcut column. For F8 the context menu's
        // caption becomes "静音(&M)", a tab and "F8", which looks like the main menu's item but
        // registers no key.
        QAction *action = add(into, mainMenu ? caption : caption + u'\t' + sequence.toString(QKeySequence::NativeText),
                              name, handler);
        if (mainMenu) {
            action->setShortcut(sequence);
            addAction(action);  // heard while the menu bar is hidden in full screen too
        }
        return action;
    };
    items.stepForward =
        keyed(transport, tr("下一帧(&K)"), "MnStepForward", &TFmPlayer::MnStepForwardClick, Qt::Key_Period);
    items.stepBackward =
        keyed(transport, tr("上一帧(&B)"), "MnStepBackward", &TFmPlayer::MnStepBackwardClick, Qt::Key_Comma);
    QMenu *loop = submenu(transport, tr("A-B 循环(&O)"));
    items.loopStart =
        keyed(loop, tr("设置起点 A(&A)"), "MnLoopStart", &TFmPlayer::MnLoopStartClick, Qt::Key_BracketLeft);
    items.loopEnd = keyed(loop, tr("设置终点 B(&B)"), "MnLoopEnd", &TFmPlayer::MnLoopEndClick, Qt::Key_BracketRight);
    items.loopClear =
        keyed(loop, tr("清除循环(&C)"), "MnLoopClear", &TFmPlayer::MnLoopClearClick, Qt::Key_Backslash);
    transport->addSeparator();
    // Only the main menu has this item, so it has no field in MenuItems and no twin to keep in
    // step.
    if (mainMenu) {
        QAction *exit = transport->addAction(tr("退出(&X)"));
        exit->setObjectName(QStringLiteral("MnExit"));
        connect(exit, &QAction::triggered, this, &TFmPlayer::MnExitClick);
    }

    // "Esc" is only shown here, in both menus; the key itself is registered in addKeys.
    items.fullScreen = add(settings, tr("全屏幕(&F)\tEsc"), "MnFullScreen", &TFmPlayer::MnFullScreenClick);
    items.fullScreen->setCheckable(true);
    settings->addSeparator();

    QMenu *top = submenu(settings, tr("顶部显示(&T)"));
    items.noTop = add(top, tr("从不顶部显示(&N)"), "MnNoTop", &TFmPlayer::MnNoTopClick);
    items.playTop = add(top, tr("播放时顶部显示(&P)"), "MnPlayTop", &TFmPlayer::MnPlayTopClick);
    items.topAlways = add(top, tr("总是顶部显示(&A)"), "MnTopAlways", &TFmPlayer::MnTopAlwaysClick);
    radio({items.noTop, items.playTop, items.topAlways});
    items.noTop->setChecked(true);

    QMenu *sizes = submenu(settings, tr("显示尺寸(&Z)"));
    items.size50 = add(sizes, QStringLiteral("&50%"), "MnSize50", &TFmPlayer::MnSize50Click);
    items.size100 = add(sizes, QStringLiteral("&100%"), "MnSize100", &TFmPlayer::MnSize100Click);
    items.size200 = add(sizes, QStringLiteral("&200%"), "MnSize200", &TFmPlayer::MnSize200Click);
    radio({items.size50, items.size100, items.size200});
    items.size100->setChecked(true);

    QMenu *speeds = submenu(settings, tr("播放速度(&E)"));
    for (size_t index = 0; index < PlaySpeeds.size(); ++index) {
        const PlaySpeed &speed = PlaySpeeds[index];
        // The index is captured by value, since the loop variable is gone when the item is
        // clicked. items.speeds has 11 places, so PlaySpeeds must not hold more.
        items.speeds[index] = add(speeds, QCoreApplication::translate("PlaySpeeds", speed.caption), speed.objectName,
                                  [this, index] { MnSpeedClick(index); });
    }
    radio(QList<QAction *>(items.speeds.begin(), items.speeds.end()));
    settings->addSeparator();
    // Index 5 is the middle of the 11 places, with five on either side. The check goes by
    // position, so reordering PlaySpeeds moves it to another speed.
    items.speeds[5]->setChecked(true);

    items.language = submenu(settings, tr("语言(&L)"));
    items.language->setObjectName(itemName("MnLanguage", mainMenu));
    // Empty and disabled at first, like the subtitles menu below, because the entries depend on
    // the streams of the opened item.
    items.language->setEnabled(false);
    items.subtitles = submenu(settings, tr("字幕(&U)"));
    items.subtitles->setObjectName(itemName("MnSubtitles", mainMenu));
    items.subtitles->setEnabled(false);

    QMenu *channels = submenu(settings, tr("声道(&C)"));
    items.leftChannel = add(channels, tr("左声道(&L)"), "MnLeftChannel", &TFmPlayer::MnLeftChannelClick);
    items.rightChannel =
        add(channels, tr("右声道(&R)"), "MnRightChannel", &TFmPlayer::MnRightChannelClick);
    items.stereo = add(channels, tr("立体声(&S)"), "MnStereo", &TFmPlayer::MnStereoClick);
    radio({items.leftChannel, items.rightChannel, items.stereo});
    // Agrees with FAudioChannel, which starts as Stereo.
    items.stereo->setChecked(true);

    QMenu *volume = submenu(settings, tr("音量(&V)"));
    items.mute = keyed(volume, tr("静音(&M)"), "MnMute", &TFmPlayer::MnMuteClick, Qt::Key_F8);
    // Qt flips the check of the clicked action before the handler runs, and F8 does so on the main
    // menu's action; the twin stays as it was until code sets it.
    items.mute->setCheckable(true);
    items.volumeDec =
        keyed(volume, tr("减少音量(&D)"), "MnVolumeDec", &TFmPlayer::MnVolumeDecClick, Qt::Key_F9);
    items.volumeInc =
        keyed(volume, tr("增加音量(&I)"), "MnVolumeInc", &TFmPlayer::MnVolumeIncClick, Qt::Key_F10);
    items.resume = add(settings, tr("从上次停止处继续(&G)"), "MnResume", &TFmPlayer::MnResumeClick);
    items.resume->setCheckable(true);
    settings->addSeparator();
    items.defaults = add(settings, tr("默认(&D)"), "MnDefault", &TFmPlayer::MnDefaultClick);
}

void TFmPlayer::addKeys()
{
    const auto addKey = [this](QKeySequence key, auto handler) {
        auto *action = new QAction(this);
        action->setShortcut(key);
        // Holding a key triggers once: holding Right seeks a single step, and holding Escape does
        // not call the full screen handler over and over. The menu's keyed actions keep Qt's
        // default and do repeat, so F10 can be held down.
        action->setAutoRepeat(false);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    addKey(Qt::Key_Escape, &TFmPlayer::MnFullScreenClick);
    // The keys a player's users reach for.
    addKey(Qt::Key_Space, [this] {
        // Pause is asked first and wins if both buttons are enabled; with neither enabled the key
        // does nothing. The buttons' enabled state thus decides what the key means, and no
        // separate play state is consulted.
        if (SBtnPause->isEnabled())
            SBtnPauseClick();
        else if (SBtnPlay->isEnabled())
            SBtnPlayClick();
    });
    // SeekBy takes a signed distance in microseconds, so the minus sign is what makes this key go
    // back.
    addKey(Qt::Key_Left, [this] { SeekBy(-KeySeekStep); });
    addKey(Qt::Key_Right, [this] { SeekBy(KeySeekStep); });
}

// The member pointer names the same item in both sets, for example &MenuItems::stereo. Checking it
// clears the other choices of its group in each menu. It can only check, so an item that stands
// alone, such as mute, cannot be cleared through it.
void TFmPlayer::checkTwins(QAction *MenuItems::*item)
{
    (FPopupItems.*item)->setChecked(true);
    (FMainItems.*item)->setChecked(true);
}

} // namespace arkelo
