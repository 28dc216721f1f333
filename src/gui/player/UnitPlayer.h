#pragma once

// The player window TFmPlayer. It lives from start to exit and only hides when closed;
// PlayNode plays a video or audio item of the open archive straight out of it, decrypting
// as the player reads, so no plaintext reaches the disk. The window follows the player's
// events: the opened item sizes it and fills the time and the audio stream menus, the play
// state sets the buttons, positions move the slider. Every command has a twin in the
// context menu and in the main menu; checkable twins are checked together.

#include "AudioChannels.h"
#include "PlayerWindowFit.h"
#include "ResumePositions.h"
#include "core/media/FFPlayer.h"
#include "gui/session/NodeHandle.h"
#include "gui/session/OpenArchive.h"

#include <QMainWindow>

#include <array>
#include <atomic>
#include <memory>
#include <optional>

class QActionGroup;
class QLabel;
class QMenu;
class QSlider;
class QTimer;
class QToolButton;

namespace arkelo {

class ItemInput;
class TPositionSlider;
class TSubtitleOverlay;
class TVideoPanel;

class TFmPlayer final : public QMainWindow {
    Q_OBJECT
public:
    explicit TFmPlayer(QWidget *parent = nullptr);
    ~TFmPlayer() override;

    // The open archive whose items PlayNode plays (the main window's, not owned).
    void setArchive(const OpenArchive *archive) { m_archive = archive; }

    // Plays the video or audio item `node` of the open archive; the outcome arrives as the
    // player's events. The caller shows the window.
    void PlayNode(const NodeHandle &node);
    // The playing item's node; nullptr once the archive closed or the node was deleted.
    ArchiveNode *node() const { return FPlayNode.get(); }
    // The handle on it, which also says whether it was deleted.
    const NodeHandle &nodeHandle() const { return FPlayNode; }
    // Lets go of the node and the keys when its archive closes.
    void clearNode();

    void SetPlayBtnEnabled();
    void LoadPlayerSettings();
    void SavePlayerSettings();
    // > 0 that many times faster, < 0 that many times slower, 0 normal.
    void SetPlaySpeed(int speed);

    TFFPlayer &player() const { return *FFPlayer; }
    int topState() const { return FTopState; }
    int audioVolume() const { return FAudioVolume; }
    bool audioMute() const { return FAudioMute; }
    AudioChannel audioChannel() const { return AudioChannel(FAudioChannel.load()); }
    bool fullScreen() const { return FFullScreen; }
    bool resumePlayback() const { return FResumePlayback; }
    int64_t duration() const { return FDuration; }

    void SBtnPlayClick();
    void SBtnPauseClick();
    void SBtnStopClick();
    void SBtnPreviousClick();
    void SBtnNextClick();
    void MnStepForwardClick();
    void MnStepBackwardClick();
    void MnLoopStartClick();
    void MnLoopEndClick();
    void MnLoopClearClick();
    void MnExitClick();
    void MnFullScreenClick();
    void MnNoTopClick();
    void MnPlayTopClick();
    void MnTopAlwaysClick();
    void MnSize50Click();
    void MnSize100Click();
    void MnSize200Click();
    void MnLeftChannelClick();
    void MnRightChannelClick();
    void MnStereoClick();
    void MnMuteClick();
    void MnVolumeDecClick();
    void MnVolumeIncClick();
    void MnDefaultClick();
    void MnResumeClick();

    TVideoPanel *PanelPlay = nullptr;
    TSubtitleOverlay *SubtitleLayer = nullptr;
    QWidget *PanelBottom = nullptr;
    TPositionSlider *TrackBar1 = nullptr;
    QLabel *LabelTime = nullptr;
    QToolButton *SBtnPlay = nullptr;
    QToolButton *SBtnPause = nullptr;
    QToolButton *SBtnStop = nullptr;
    QToolButton *SBtnPrevious = nullptr;
    QToolButton *SBtnNext = nullptr;
    QToolButton *SBtnVolume = nullptr;
    QSlider *TrackBarVolume = nullptr;
    QTimer *TimerNext = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *MnPlay0 = nullptr;
    QMenu *MnSettings = nullptr;

    // One menu's items; the context menu and the main menu each have a set.
    struct MenuItems {
        QAction *play, *pause, *stop, *previous, *next, *fullScreen;
        QAction *stepForward, *stepBackward;
        QAction *loopStart, *loopEnd, *loopClear;
        QAction *noTop, *playTop, *topAlways;
        QAction *size50, *size100, *size200;
        std::array<QAction *, 11> speeds;
        QMenu *language;
        QMenu *subtitles;
        QAction *leftChannel, *rightChannel, *stereo;
        QAction *mute, *volumeDec, *volumeInc;
        QAction *resume;
        QAction *defaults;
    };
    const MenuItems &popupItems() const { return FPopupItems; }
    const MenuItems &mainItems() const { return FMainItems; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenu(QMenu *menu, MenuItems &items, bool mainMenu);
    void addKeys();
    // Plays FPlayNode from its start, or from where it stopped last when `resume`.
    void PlayCurrent(bool resume = false);
    // Keeps where the item that played last got to, for resuming it; once per play.
    void RememberPosition();
    void checkTwins(QAction *MenuItems::*item);
    void MnSpeedClick(size_t index);
    void MnSizeClick(QAction *MenuItems::*item, DisplaySize size);
    void MnAudioStreamItemClick(QMenu *menuOfItem, QAction *clicked);
    void RebuildAudioStreamMenus();
    void RebuildSubtitleMenus();
    void MnSubtitleItemClick(QMenu *menuOfItem, QAction *clicked);
    void CopyTransportEnabled(const MenuItems &items);
    // Whether a picture is up that steps and loop points can work on.
    bool HasPlayingPicture() const;
    void SizeWindowToPicture(DisplaySize size, bool centre);
    void RestoreNormalState();
    void SetStayOnTop(bool onTop);
    void ApplyVolume(int volume);
    void ApplyMute(bool mute);
    void SeekBy(int64_t microseconds);
    void ResetTrackBar();
    // The last item played to its end: its last frame, its length and the thumb at the end
    // stay, with the controls stopped.
    void ShowPlayedToEnd();
    void TrackBar1Change();
    void TimerNextTimer();

    void FFPlayerFileOpen(qint64 duration, int frameWidth, int frameHeight);
    void PanelPlayFrameSize(QSize size);
    void FFPlayerOpenFailed();
    void FFPlayerPosition(qint64 pts);
    void FFPlayerState(TPlayState state);

    const OpenArchive *m_archive = nullptr;
    // The input handed to the player for the item playing; the player keeps it until the
    // next play, so its CRC-32 can be asked for at the end.
    const ItemInput *m_playingInput = nullptr;
    NodeHandle FPlayNode;
    std::unique_ptr<TFFPlayer> FFPlayer;
    ResumePositions m_resume;
    // The record of the item handed to the player last and the last position it reported,
    // -1 before the first: what RememberPosition keeps.
    std::optional<TFileInfo> m_playingItem;
    int64_t m_playedTo = -1;

    int64_t FDuration = 0;
    QString FDurationStr;
    int FVideoWidth = 0;
    int FVideoHeight = 0;
    bool FTrackChanging = false;
    // From a release on the track bar until its seek: the player's position must not move
    // the thumb the user just put down.
    bool m_seekOnRelease = false;
    // The stop that the end of the last item asked for, until it arrives.
    bool m_stopAtEnd = false;

    int FTopState = 0;
    std::atomic<int> FAudioChannel{int(AudioChannel::Stereo)};  // read by the audio hook
    int FAudioVolume = 64;
    bool FAudioMute = false;
    bool FFullScreen = false;
    bool FResumePlayback = true;
    QRect FNormalGeometry;  // the window's before full screen
    DisplaySize FDisplaySize = DisplaySize::Actual;

    MenuItems FPopupItems{};
    MenuItems FMainItems{};
};

} // namespace arkelo
