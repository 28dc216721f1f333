#pragma once

// The media pack's player in Qt terms. TryOpen plays an input: an archive item (ItemInput)
// or a file by path; opening, decoding and sound run on the pack's threads, and what they
// report arrives on the main thread as the signals below. Calls come from the main thread.
// The pack must be loaded (LoadAVLib) first.

#include "PackObject.h"
#include "SubtitleTrack.h"
#include "VideoSink.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace arkelo {

namespace media_detail {
class PlayerEventsBridge;
} // namespace media_detail

enum class TPlayState { psPlay, psPause, psResume, psStep, psStop, psEnd };
enum class TSyncType { stAudio, stExternal };

// Each decoded block of interleaved signed 16-bit samples (`bytes` long), before volume; the
// samples may be changed in place. Called on the audio thread.
using AudioHookHandler =
    std::function<void(int64_t pts, int16_t *samples, int32_t bytes, int32_t sampleRate, int32_t channels)>;

struct NullOutputCounts {
    int64_t VideoFrames = 0;
    int64_t DecodedDuration = 0;  // microseconds
};

class TFFPlayer : public QObject {
    Q_OBJECT

public:
    explicit TFFPlayer(QObject *parent = nullptr);
    ~TFFPlayer() override;

    static bool AVLibLoaded();
    static bool LoadAVLib(const QString &folder);

    // Stops what plays and opens `input` in the background; the outcome is OnFileOpen or
    // OnOpenFailed. `nameHint` only helps to tell formats apart. Frames go to `sink` (may be
    // null) until the next TryOpen. The player keeps the input, closed once playback stops,
    // until the next TryOpen or its own end, so that its owner may still read what it
    // learned (ItemInput::OpenError) after the stop. Playback starts at `startPts`
    // microseconds, the first picture shown being the one there.
    void TryOpen(std::unique_ptr<mediapack::PlayerInput> input, const QString &nameHint, VideoSink *sink = nullptr,
                 bool paused = false, int64_t startPts = 0);
    // Plays the file at `path`.
    void TryOpen(const QString &path, VideoSink *sink = nullptr, bool paused = false);
    void Pause();
    void Resume();
    void TogglePause();
    // The pack's threads are gone and the input is closed when this returns (a read it was
    // waiting for is cancelled); `waitForStop` also delivers psStop now rather than from the
    // event loop.
    void Stop(bool waitForStop = false);
    void Seek(int64_t pts);
    // Pauses and shows the next frame, or the one before it (found by a seek), and reports
    // psStep; nothing without a picture shown. Resume plays on from the stepped frame.
    void StepFrame(bool forward = true);
    // The A-B loop: playback that reaches `end` (or the end of the file) goes back to `start`.
    // SetLoopEnd takes only a point after the start; both are forgotten at the next open.
    void SetLoopStart(int64_t pts);
    bool SetLoopEnd(int64_t pts);
    void ClearLoop();
    std::optional<int64_t> LoopStart() const { return m_loopStart; }
    std::optional<int64_t> LoopEnd() const { return m_loopEnd; }
    // Shows the last frame again, e.g. after the surface was resized; the next frames come at
    // the surface's new size.
    void UpdateScreenPosition();

    TPlayState PlayState() const { return m_state; }
    int64_t CurrentPTS() const;
    // 0 keeps the stream's own; DisplayAspect is what frames are shown at.
    double AspectRatio() const { return m_aspectRatio; }
    void SetAspectRatio(double ratio);
    double DisplayAspect() const;
    int AudioVolume() const { return m_volume; }
    void SetAudioVolume(int volume);
    bool Mute() const { return m_mute; }
    void SetMute(bool mute);
    bool AudioHook() const { return m_audioHook; }
    void SetAudioHook(bool enabled);
    // Set before TryOpen; read on the audio thread.
    AudioHookHandler OnAudioHook;
    // A stream index among all of the file's streams (see IsAudioStream): the one chosen, which
    // plays from the next moment on; after an open, the one the file plays.
    int AudioStreamIndex() const;
    void SetAudioStreamIndex(int stream);
    TSyncType SyncType() const { return m_syncType; }
    void SetSyncType(TSyncType type);
    double PlaybackSpeed() const { return m_speed; }
    void SetPlaybackSpeed(double speed);  // 0.1..10, applies with stExternal

    // Frame threads of the video decoder for the next open, 0 = every core.
    void SetDecoderThreads(int threads) { m_decoderThreads = threads; }
    // The next opens decode as fast as they can to nowhere (no sound, no pictures, no pacing).
    void SetNullOutput(bool enabled) { m_nullOutput = enabled; }
    // What the last null-output run decoded, once it reached psEnd.
    NullOutputCounts NullCounts() const;

    // The open file's streams, valid from OnFileOpen.
    int StreamCount() const;
    bool IsAudioStream(int stream) const;
    QString AudioStreamLanguage(int stream) const;
    bool IsSubtitleStream(int stream) const;
    bool IsDefaultStream(int stream) const;
    QString SubtitleStreamLanguage(int stream) const;
    // The subtitle stream shown, -1 for none; each open starts with the one the file marks as
    // default, none when it marks none.
    int SubtitleStreamIndex() const;
    void SetSubtitleStreamIndex(int stream);
    // The subtitles that show at the position played, as of the last OnSubtitles.
    const std::vector<SubtitleCue> &ShownSubtitles() const { return m_shownSubtitles; }

Q_SIGNALS:
    void OnFileOpen(qint64 duration, int frameWidth, int frameHeight);
    void OnOpenFailed();
    void OnPosition(qint64 pts);
    void OnState(arkelo::TPlayState state);
    // The subtitles that show changed (ShownSubtitles).
    void OnSubtitles();

private:
    friend class media_detail::PlayerEventsBridge;

    bool EnsurePlayer();
    void SetState(TPlayState state);
    void ApplySpeed();
    // Main-thread ends of the bridge's events; `session` tells stale ones from current ones.
    void DeliverOpened(uint64_t session, qint64 duration, int frameWidth, int frameHeight);
    void DeliverOpenFailed(uint64_t session);
    void DeliverPosition(uint64_t session);
    void DeliverEnded(uint64_t session);
    void DeliverFrame(uint64_t session);
    void DeliverSubtitle(uint64_t session, SubtitleCue cue);
    // Shows the subtitles of `pts`, telling when they changed.
    void UpdateSubtitles(int64_t pts);
    void ShowLastFrame();
    // Back to the loop's start once `pts` reached its end; true when it went back.
    bool LoopBack(int64_t pts, bool ended);
    // Has the pack convert frames at the size the sink paints them.
    void FollowPaintSize();

    media_detail::PackObject<mediapack::Player> m_player;
    std::unique_ptr<media_detail::PlayerEventsBridge> m_events;
    std::unique_ptr<mediapack::PlayerInput> m_input;
    uint64_t m_session = 0;
    bool m_opened = false;
    bool m_openPaused = false;

    VideoSink *m_sink = nullptr;
    QImage m_lastFrame;
    QSize m_lastSourceSize;
    QSize m_outputSize;  // what the pack converts frames to, empty for the stream's own
    TPlayState m_state = TPlayState::psStop;
    double m_aspectRatio = 0;
    int m_volume = 128;
    bool m_mute = false;
    bool m_audioHook = false;
    int m_audioStream = -1;
    TSyncType m_syncType = TSyncType::stAudio;
    double m_speed = 1.0;
    int m_decoderThreads = 0;
    bool m_nullOutput = false;
    // Steps left the audio where the pause stopped it: resuming seeks to the picture.
    bool m_stepped = false;
    SubtitleTrack m_subtitles;
    std::vector<SubtitleCue> m_shownSubtitles;
    int64_t m_subtitlePts = 0;
    std::optional<int64_t> m_loopStart;
    std::optional<int64_t> m_loopEnd;
    // From a jump back to the start until a position before the end arrives.
    bool m_loopJumping = false;
};

} // namespace arkelo
