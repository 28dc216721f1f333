/*
 * Plays media through the media pack's player and reports to Qt on the player's thread. The pack
 * calls PlayerEventsBridge on its own threads; the bridge copies what it is given and queues a
 * Deliver call, which updates TFFPlayer's state and emits the signals. A session number, raised at
 * each stop and open, travels with every queued call, so that those of an earlier playback are
 * dropped. Frames and positions wait in single slots behind a mutex, while the rest of the
 * player's state belongs to the main thread. Volume, speed and similar settings are remembered
 * without a pack player and handed over at the next open.
 */
#include "FFPlayer.h"

#include "LoadedPack.h"
#include "MediaPack.h"
#include "PlainFileInput.h"

#include <QFile>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace arkelo {

namespace {

#ifdef __GLIBC__
constexpr int FrameBlockThreshold = 512 * 1024;  // a 720p picture's chroma plane and up
#endif

} // namespace

namespace media_detail {

// Takes the pack's events on its threads and queues them to the player's thread. Frames and
// positions come faster than a busy event loop may take them: only the newest one waits. A
// frame's pixels go into a buffer the window let go of, when there is one of the size.
class PlayerEventsBridge final : public mediapack::PlayerEvents {
public:
    explicit PlayerEventsBridge(TFFPlayer &player) : m_player(player) {}

    // Drops the waiting frame and the spare buffers, and sets the number that Post stamps on later
    // events. The pack's player is stopped before this is called, so no event of the old playback
    // can get the new number.
    void Begin(uint64_t session)
    {
        std::lock_guard lock(m_mutex);
        m_session = session;
        m_frame = QImage();
        m_spares.clear();
        m_framePosted = false;
        m_positionPosted = false;
    }

    void Opened(int64_t duration, int32_t frameWidth, int32_t frameHeight) override
    {
        Post([duration, frameWidth, frameHeight](TFFPlayer &player, uint64_t session) {
            player.DeliverOpened(session, duration, frameWidth, frameHeight);
        });
    }
    void OpenFailed() override
    {
        Post([](TFFPlayer &player, uint64_t session) { player.DeliverOpenFailed(session); });
    }
    // The pixels are copied outside the lock, and only the swap into the slot is done under it, so
    // the main thread never waits for a copy. If three frames arrive before the event loop runs,
    // one delivery is queued and it shows the third; the buffers of the first two become spares.
    void Frame(const mediapack::PackFrame &frame, int64_t) override
    {
        QImage copy = SpareOrNew(frame.width, frame.height);
        if (copy.isNull())
            return;
        const size_t rowBytes = static_cast<size_t>(frame.width) * 4;
        uchar *rows = copy.bits();
        // Equal strides allow one copy. Otherwise rows go one at a time: a picture 854 wide has
        // 3416 bytes a row here, and if the pack pads its rows to 3456, the last 40 of each are
        // skipped.
        if (copy.bytesPerLine() == frame.stride) {
            std::memcpy(rows, frame.pixels, static_cast<size_t>(frame.stride) * static_cast<size_t>(frame.height));
        } else {
            for (int y = 0; y < frame.height; ++y)
                std::memcpy(rows + static_cast<ptrdiff_t>(y) * copy.bytesPerLine(),
                            frame.pixels + static_cast<ptrdiff_t>(y) * frame.stride, rowBytes);
        }
        bool post = false;
        {
            std::lock_guard lock(m_mutex);
            // A frame the window never took is the next one's buffer.
            std::swap(m_frame, copy);
            KeepSpare(std::move(copy));
            m_frameSource = QSize(frame.sourceWidth, frame.sourceHeight);
            // exchange returns the old flag, so only the first frame since the last TakeFrame
            // queues a delivery.
            post = !std::exchange(m_framePosted, true);
        }
        if (post)
            Post([](TFFPlayer &player, uint64_t session) { player.DeliverFrame(session); });
    }
    // Coalesced like frames: later positions overwrite the slot while one delivery is pending.
    void Position(int64_t pts) override
    {
        bool post = false;
        {
            std::lock_guard lock(m_mutex);
            m_position = pts;
            post = !std::exchange(m_positionPosted, true);
        }
        if (post)
            Post([](TFFPlayer &player, uint64_t session) { player.DeliverPosition(session); });
    }
    void Ended() override
    {
        Post([](TFFPlayer &player, uint64_t session) { player.DeliverEnded(session); });
    }
    void Subtitle(const mediapack::PackSubtitle &subtitle) override
    {
        SubtitleCue cue;
        cue.stream = subtitle.stream;
        cue.start = subtitle.start;
        cue.end = subtitle.end;
        if (subtitle.text)
            cue.text = QString::fromUtf8(subtitle.text);
        const mediapack::PackFrame &picture = subtitle.picture;
        const bool hasPicture = picture.pixels && picture.width > 0 && picture.height > 0;
        // The place of a picture is given within its area, so a picture without a valid area is
        // left out of the cue.
        if (hasPicture && subtitle.areaWidth > 0 && subtitle.areaHeight > 0) {
            const QImage view(picture.pixels, picture.width, picture.height, picture.stride, QImage::Format_ARGB32);
            // The view only borrows the pack's pixels, and the cue is read on another thread after
            // this call returns, so it needs its own.
            cue.picture = view.copy();
            cue.place = QRect(subtitle.x, subtitle.y, picture.width, picture.height);
            cue.area = QSize(subtitle.areaWidth, subtitle.areaHeight);
        }
        Post([cue = std::move(cue)](TFFPlayer &player, uint64_t session) { player.DeliverSubtitle(session, cue); });
    }
    void AudioBlock(int64_t pts, int16_t *samples, int32_t bytes, int32_t sampleRate, int32_t channels) override
    {
        // Called directly, not queued: the handler may change the samples in place, so it has to
        // finish before the pack goes on with them.
        if (m_player.OnAudioHook)
            m_player.OnAudioHook(pts, samples, bytes, sampleRate, channels);
    }

    QImage TakeFrame(QSize &sourceSize)
    {
        std::lock_guard lock(m_mutex);
        // The flag is cleared under the same lock that empties the slot, so a frame arriving right
        // after this queues a new delivery.
        m_framePosted = false;
        sourceSize = m_frameSource;
        return std::move(m_frame);
    }
    // A frame nobody else holds any more, whose pixels the next frame may take.
    void Recycle(QImage frame)
    {
        // A sink that kept a copy of the image still shares its pixels; such a buffer is not
        // reused, since writing to it would first make QImage duplicate it. A null image counts as
        // not detached and ends here too.
        if (!frame.isDetached())
            return;
        std::lock_guard lock(m_mutex);
        KeepSpare(std::move(frame));
    }
    int64_t TakePosition()
    {
        std::lock_guard lock(m_mutex);
        m_positionPosted = false;
        return m_position;
    }

private:
    // One frame is on screen, one waits for the window and one is being copied: two spares
    // keep every buffer in use.
    void KeepSpare(QImage frame)
    {
        // Both callers already hold m_mutex, which cannot be locked twice by one thread. A null
        // image, as left in the slot by TakeFrame, is no buffer to keep, and a third spare is
        // simply freed.
        if (!frame.isNull() && m_spares.size() < 2)
            m_spares.push_back(std::move(frame));
    }
    QImage SpareOrNew(int width, int height)
    {
        QImage spare;
        {
            std::lock_guard lock(m_mutex);
            if (!m_spares.empty()) {
                spare = std::move(m_spares.back());
                m_spares.pop_back();
            }
        }
        // After a change of output size the spares no longer fit; each is taken out and dropped
        // here as it comes up.
        if (spare.width() == width && spare.height() == height && spare.isDetached())
            return spare;
        // Frees the unsuitable buffer before the new one is allocated, so that both are not held
        // at once.
        spare = QImage();
        return QImage(width, height, QImage::Format_RGB32);
    }

    template <typename Delivery>
    void Post(Delivery delivery)
    {
        // The session is read when the event happens, not when it is delivered; that is what lets
        // the Deliver methods recognise a stale one.
        uint64_t session = 0;
        {
            std::lock_guard lock(m_mutex);
            session = m_session;
        }
        TFFPlayer *player = &m_player;
        // The player is the context object, so the call runs on its thread, and Qt discards calls
        // still queued when the player is destroyed.
        QMetaObject::invokeMethod(
            player, [player, session, delivery] { delivery(*player, session); }, Qt::QueuedConnection);
    }

    TFFPlayer &m_player;
    // Guards the fields below, which the pack's threads and the main thread share.
    std::mutex m_mutex;
    uint64_t m_session = 0;
    QImage m_frame;
    QSize m_frameSource;
    std::vector<QImage> m_spares;
    bool m_framePosted = false;
    int64_t m_position = 0;
    bool m_positionPosted = false;
};

} // namespace media_detail

TFFPlayer::TFFPlayer(QObject *parent)
    : QObject(parent), m_events(std::make_unique<media_detail::PlayerEventsBridge>(*this))
{
}

TFFPlayer::~TFFPlayer()
{
    // Members are destroyed in reverse order, the input and the bridge before m_player, so the
    // pack's threads that use them must have ended by then.
    if (m_player)
        m_player->Stop();
}

bool TFFPlayer::AVLibLoaded()
{
    return MediaPackLoaded();
}

bool TFFPlayer::LoadAVLib(const QString &folder)
{
    return LoadMediaPack(folder);
}

bool TFFPlayer::EnsurePlayer()
{
    if (m_player)
        return true;
#ifdef __GLIBC__
    // Frame-sized blocks (pictures, the decoder's pools) come from the system and go back to
    // it when freed. glibc otherwise keeps them in the arenas of the threads that made them,
    // where even malloc_trim leaves them resident, for as long as the program runs.
    static const bool framesFromTheSystem = mallopt(M_MMAP_THRESHOLD, FrameBlockThreshold) == 1;
    Q_UNUSED(framesFromTheSystem);
#endif
    const mediapack::PackTable *table = media_detail::LoadedPackTable();
    m_player.reset(table ? table->createPlayer() : nullptr);
    return m_player != nullptr;
}

// The pack gets bare pointers to the input and the bridge, so the old playback is stopped before
// m_input is replaced. Stop also reports psStop for it, before anything of the new playback can be
// reported.
void TFFPlayer::TryOpen(std::unique_ptr<mediapack::PlayerInput> input, const QString &nameHint, VideoSink *sink,
                        bool paused, int64_t startPts)
{
    Stop(true);
    ++m_session;
    m_events->Begin(m_session);
    m_sink = sink;
    m_lastFrame = QImage();
    m_outputSize = QSize();
    m_openPaused = paused;
    m_stepped = false;
    ClearLoop();
    m_input = std::move(input);
    if (!m_input || !EnsurePlayer()) {
        // Goes through the bridge's queue, so OnOpenFailed comes after TryOpen has returned, just
        // as for a failure found by the pack.
        m_events->OpenFailed();
        return;
    }
    // The setters skip the pack while there is no player, and this one may have just been created,
    // so every remembered setting is passed on here.
    m_player->SetVolume(m_volume);
    m_player->SetMuted(m_mute);
    m_player->SetAudioHook(m_audioHook);
    m_player->SelectAudioStream(m_audioStream);
    m_player->SelectSubtitleStream(mediapack::SubtitleStreamOfFile);
    // The first frame comes at the stream's size; the sink knows its own from then on.
    m_player->SetOutputSize(0, 0);
    ApplySpeed();
    mediapack::PlayerOptions options;
    options.decoderThreads = m_decoderThreads;
    options.paused = paused;
    // A negative start means the beginning.
    options.startPts = std::max<int64_t>(startPts, 0);
    options.nullOutput = m_nullOutput;
    m_player->Open(m_input.get(), m_events.get(), QFile::encodeName(nameHint).constData(), options);
}

void TFFPlayer::TryOpen(const QString &path, VideoSink *sink, bool paused)
{
    TryOpen(std::make_unique<PlainFileInput>(path), path, sink, paused);
}

void TFFPlayer::DeliverOpened(uint64_t session, qint64 duration, int frameWidth, int frameHeight)
{
    if (session != m_session)
        return;
    // Set before the signal, so that its handler can already ask about streams, seek or choose
    // one.
    m_opened = true;
    m_audioStream = m_player->AudioStream();
    Q_EMIT OnFileOpen(duration, frameWidth, frameHeight);
    // The handler may have stopped the player or opened another file.
    if (session == m_session && m_opened)
        SetState(m_openPaused ? TPlayState::psPause : TPlayState::psPlay);
}

void TFFPlayer::DeliverOpenFailed(uint64_t session)
{
    if (session != m_session)
        return;
    // The state changes without OnState: a failed open is told by OnOpenFailed alone.
    m_opened = false;
    m_state = TPlayState::psStop;
    Q_EMIT OnOpenFailed();
}

void TFFPlayer::DeliverPosition(uint64_t session)
{
    const int64_t pts = m_events->TakePosition();
    if (session != m_session || !m_opened)
        return;
    // A position that makes the loop jump, or is left over from before the jump, is not reported,
    // so listeners do not see playback run past the loop's end.
    if (LoopBack(pts, false))
        return;
    UpdateSubtitles(pts);
    Q_EMIT OnPosition(pts);
}

void TFFPlayer::DeliverSubtitle(uint64_t session, SubtitleCue cue)
{
    // One of a stream no longer chosen may still have been on its way.
    if (session != m_session || !m_opened || cue.stream != m_player->SubtitleStream())
        return;
    m_subtitles.Add(std::move(cue));
    // A cue may arrive after the position it belongs to; checking against the last known position
    // shows it without waiting for the next one, which matters while paused.
    UpdateSubtitles(m_subtitlePts);
}

void TFFPlayer::UpdateSubtitles(int64_t pts)
{
    m_subtitlePts = pts;
    std::vector<SubtitleCue> shown = m_subtitles.ShownAt(pts);
    // Positions arrive far more often than subtitles change, so the signal is sent only when the
    // set differs.
    if (shown == m_shownSubtitles)
        return;
    m_shownSubtitles = std::move(shown);
    Q_EMIT OnSubtitles();
}

void TFFPlayer::DeliverEnded(uint64_t session)
{
    // The position is ignored when the file has ended, hence the 0.
    if (session == m_session && m_opened && !LoopBack(0, true))
        SetState(TPlayState::psEnd);
}

// With a loop from 2,000,000 to 5,000,000, a position of 5,010,000 seeks to 2,000,000 and sets
// m_loopJumping. A late 5,040,000 then returns true without a second seek, and the first position
// below 5,000,000 clears the flag. The end of the file skips both checks, so a loop end beyond the
// last frame still goes back.
bool TFFPlayer::LoopBack(int64_t pts, bool ended)
{
    if (!m_loopStart || !m_loopEnd)
        return false;
    if (!ended && pts < *m_loopEnd) {
        m_loopJumping = false;
        return false;
    }
    // Positions of the frames decoded before the jump still arrive after it.
    if (!ended && m_loopJumping)
        return true;
    m_loopJumping = true;
    m_player->Seek(*m_loopStart);
    return true;
}

void TFFPlayer::SetLoopStart(int64_t pts)
{
    m_loopStart = std::max<int64_t>(pts, 0);
    // An end that is no longer after the start is forgotten: with a loop from 2 s to 5 s, moving
    // the start to 6 s leaves no end, and LoopBack does nothing until a new one is set.
    if (m_loopEnd && *m_loopEnd <= *m_loopStart)
        m_loopEnd.reset();
    m_loopJumping = false;
}

bool TFFPlayer::SetLoopEnd(int64_t pts)
{
    // A refused point leaves an end set earlier in place.
    if (!m_loopStart || pts <= *m_loopStart)
        return false;
    m_loopEnd = pts;
    m_loopJumping = false;
    return true;
}

void TFFPlayer::ClearLoop()
{
    m_loopStart.reset();
    m_loopEnd.reset();
    m_loopJumping = false;
}

void TFFPlayer::DeliverFrame(uint64_t session)
{
    QSize sourceSize;
    QImage frame = m_events->TakeFrame(sourceSize);
    if (session != m_session || frame.isNull())
        return;
    // The previous frame is held until the sink has been given the new one; only then can it be
    // the last reference, which Recycle requires before it reuses the buffer.
    QImage shown = std::exchange(m_lastFrame, std::move(frame));
    m_lastSourceSize = sourceSize;
    ShowLastFrame();
    m_events->Recycle(std::move(shown));
}

void TFFPlayer::ShowLastFrame()
{
    if (m_sink && !m_lastFrame.isNull())
        m_sink->ShowFrame(m_lastFrame, m_lastSourceSize, DisplayAspect());
    // Asked after each frame as well as on a resize, so a changed paint size reaches the pack by
    // the next frame at the latest.
    FollowPaintSize();
}

void TFFPlayer::FollowPaintSize()
{
    // Without a sink this is the same invalid QSize that TryOpen stored, so the comparison below
    // holds and the pack keeps the stream's own size.
    const QSize size = m_sink ? m_sink->PaintSize() : QSize();
    if (!m_player || !m_opened || size == m_outputSize)
        return;
    m_outputSize = size;
    m_player->SetOutputSize(size.width(), size.height());
}

void TFFPlayer::SetState(TPlayState state)
{
    m_state = state;
    Q_EMIT OnState(state);
}

void TFFPlayer::Pause()
{
    if (!m_player || (m_state != TPlayState::psPlay && m_state != TPlayState::psResume))
        return;
    m_player->SetPaused(true);
    SetState(TPlayState::psPause);
}

void TFFPlayer::Resume()
{
    if (!m_player || (m_state != TPlayState::psPause && m_state != TPlayState::psStep))
        return;
    // The flag is cleared in any case, but the seek is made only when there is sound to bring back
    // to the picture.
    if (std::exchange(m_stepped, false) && m_player->AudioStream() >= 0)
        m_player->Seek(m_player->CurrentPts());
    m_player->SetPaused(false);
    SetState(TPlayState::psResume);
}

void TFFPlayer::TogglePause()
{
    // When stopped or ended this falls to Pause, which ignores both states.
    if (m_state == TPlayState::psPause || m_state == TPlayState::psStep)
        Resume();
    else
        Pause();
}

void TFFPlayer::StepFrame(bool forward)
{
    const bool running = m_state == TPlayState::psPlay || m_state == TPlayState::psResume;
    const bool still = m_state == TPlayState::psPause || m_state == TPlayState::psStep;
    if (!m_player || !m_opened || m_lastFrame.isNull() || !(running || still))
        return;
    // The pack is paused directly rather than through Pause, so listeners get psStep without a
    // psPause before it.
    if (running)
        m_player->SetPaused(true);
    if (forward) {
        m_player->StepFrame();
    } else {
        // The frame on screen a moment before this one's start is the one before it.
        m_player->Seek(std::max<int64_t>(m_player->CurrentPts() - 1, 0));
    }
    m_stepped = true;
    SetState(TPlayState::psStep);
}

// The pack is stopped first, so that nothing is still producing events when the session number
// moves and the bridge is emptied. The subtitles are cleared next, which tells listeners if some
// were showing.
void TFFPlayer::Stop(bool waitForStop)
{
    if (m_player)
        m_player->Stop();
    m_opened = false;
    ++m_session;  // what the stopped playback still had queued goes nowhere
    m_events->Begin(m_session);
    m_subtitles.Clear();
    UpdateSubtitles(0);
    m_lastFrame = QImage();
#ifdef __GLIBC__
    // What the decoder and the frames freed in the arenas, short of frame-sized blocks.
    if (m_player)
        malloc_trim(0);
#endif
    // Stopping twice reports psStop once, though the cleanup above is done each time.
    if (m_state == TPlayState::psStop)
        return;
    if (waitForStop) {
        SetState(TPlayState::psStop);
        return;
    }
    // PlayState tells the stop at once; only the signal waits for the event loop.
    m_state = TPlayState::psStop;
    // Tied to this stop: after a quick new open it would report the new playback stopped.
    QMetaObject::invokeMethod(
        this,
        [this, session = m_session] {
            if (session == m_session)
                Q_EMIT OnState(TPlayState::psStop);
        },
        Qt::QueuedConnection);
}

void TFFPlayer::Seek(int64_t pts)
{
    if (!m_player || !m_opened)
        return;
    m_player->Seek(pts);
    // Subtitles follow the target at once instead of waiting for the first position after the
    // seek.
    UpdateSubtitles(pts);
    // Seeking after the end starts playback again, so the state has to leave psEnd.
    if (m_state == TPlayState::psEnd)
        SetState(TPlayState::psPlay);
}

void TFFPlayer::UpdateScreenPosition()
{
    ShowLastFrame();
}

int64_t TFFPlayer::CurrentPTS() const
{
    return m_player && m_opened ? m_player->CurrentPts() : 0;
}

void TFFPlayer::SetAspectRatio(double ratio)
{
    // Zero, negative and NaN ratios all fail the comparison and give back the stream's own aspect.
    m_aspectRatio = ratio > 0 ? ratio : 0;
}

double TFFPlayer::DisplayAspect() const
{
    if (m_aspectRatio > 0)
        return m_aspectRatio;
    return m_player && m_opened ? m_player->DisplayAspect() : 0;
}

void TFFPlayer::SetAudioVolume(int volume)
{
    // 128 is the top of the range: 200 becomes 128 and -5 becomes 0.
    m_volume = std::clamp(volume, 0, 128);
    if (m_player)
        m_player->SetVolume(m_volume);
}

void TFFPlayer::SetMute(bool mute)
{
    m_mute = mute;
    if (m_player)
        m_player->SetMuted(mute);
}

void TFFPlayer::SetAudioHook(bool enabled)
{
    m_audioHook = enabled;
    if (m_player)
        m_player->SetAudioHook(enabled);
}

int TFFPlayer::AudioStreamIndex() const
{
    return m_audioStream;
}

void TFFPlayer::SetAudioStreamIndex(int stream)
{
    // Without an open file the choice is only remembered, and TryOpen asks for it; DeliverOpened
    // then replaces it with the stream that really plays.
    m_audioStream = stream;
    if (m_player && m_opened)
        m_player->SelectAudioStream(stream);
}

void TFFPlayer::SetSyncType(TSyncType type)
{
    m_syncType = type;
    ApplySpeed();
}

void TFFPlayer::SetPlaybackSpeed(double speed)
{
    m_speed = speed;
    ApplySpeed();
}

void TFFPlayer::ApplySpeed()
{
    // The chosen speed survives a change of sync type: 2.0 set under stAudio sends 0.0, and
    // switching to stExternal later sends the 2.0.
    if (m_player)
        m_player->SetSpeed(m_syncType == TSyncType::stExternal ? m_speed : 0.0);
}

NullOutputCounts TFFPlayer::NullCounts() const
{
    if (!m_player)
        return {};
    const mediapack::PlayerCounts counts = m_player->Counts();
    return NullOutputCounts{counts.videoFrames, counts.decodedDuration};
}

int TFFPlayer::StreamCount() const
{
    return m_player && m_opened ? m_player->StreamCount() : 0;
}

bool TFFPlayer::IsAudioStream(int stream) const
{
    return m_player && m_opened && m_player->IsAudioStream(stream);
}

QString TFFPlayer::AudioStreamLanguage(int stream) const
{
    // IsAudioStream also checks that there is a player with an open file, so m_player is not null
    // where it is used.
    return IsAudioStream(stream) ? QString::fromUtf8(m_player->StreamLanguage(stream)) : QString();
}

bool TFFPlayer::IsSubtitleStream(int stream) const
{
    return m_player && m_opened && m_player->IsSubtitleStream(stream);
}

bool TFFPlayer::IsDefaultStream(int stream) const
{
    return m_player && m_opened && m_player->IsDefaultStream(stream);
}

QString TFFPlayer::SubtitleStreamLanguage(int stream) const
{
    return IsSubtitleStream(stream) ? QString::fromUtf8(m_player->StreamLanguage(stream)) : QString();
}

int TFFPlayer::SubtitleStreamIndex() const
{
    return m_player && m_opened ? m_player->SubtitleStream() : -1;
}

void TFFPlayer::SetSubtitleStreamIndex(int stream)
{
    // Unlike the audio stream, a choice made without an open file is not remembered.
    if (!m_player || !m_opened)
        return;
    // An index that is not a subtitle stream turns subtitles off.
    m_player->SelectSubtitleStream(IsSubtitleStream(stream) ? stream : -1);
    // Those of the old stream go at once; the new one's come with the seek the change makes.
    m_subtitles.Clear();
    // The position has not changed, but the emptied track has to be compared with what is showing
    // for OnSubtitles to be sent.
    UpdateSubtitles(m_subtitlePts);
}

} // namespace arkelo
