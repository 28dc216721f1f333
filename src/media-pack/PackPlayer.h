#pragma once

// The pack's Player. Its reader thread opens the input, reports the open, then demuxes into
// the video and audio pipelines and carries out seeks and changes of audio stream; in the
// null output it decodes everything itself instead.

#include "AudioOutput.h"
#include "Demuxer.h"
#include "PacketQueue.h"
#include "PlaybackContext.h"
#include "SubtitleDecoder.h"
#include "core/media/MediaPackApi.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace arkelo::mediapack {

class PackPlayer final : public Player {
public:
    PackPlayer() = default;
    PackPlayer(const PackPlayer &) = delete;
    PackPlayer &operator=(const PackPlayer &) = delete;

    void Open(PlayerInput *input, PlayerEvents *events, const char *nameHint, const PlayerOptions &options) override;
    void Stop() override;
    void SetPaused(bool paused) override;
    void Seek(int64_t pts) override;
    void StepFrame() override;
    void SetVolume(int32_t volume) override;
    void SetMuted(bool muted) override;
    void SetAudioHook(bool enabled) override;
    void SetSpeed(double speed) override;
    void SelectAudioStream(int32_t stream) override;
    void SelectSubtitleStream(int32_t stream) override;
    void SetOutputSize(int32_t width, int32_t height) override;

    int32_t StreamCount() const override;
    bool IsAudioStream(int32_t stream) const override;
    bool IsSubtitleStream(int32_t stream) const override;
    bool IsDefaultStream(int32_t stream) const override;
    const char *StreamLanguage(int32_t stream) const override;
    int32_t AudioStream() const override;
    int32_t SubtitleStream() const override;
    double DisplayAspect() const override;
    int64_t CurrentPts() const override;
    PlayerCounts Counts() const override;
    void Release() override;

private:
    ~PackPlayer() { Stop(); }

    struct StreamInfo {
        bool audio = false;
        bool subtitle = false;
        bool isDefault = false;
        std::string language;
    };

    void Run(PlayerInput *input, std::string nameHint, PlayerOptions options);
    // Opens the file and picks its streams; false when nothing in it plays.
    bool OpenFile(PlayerInput &input, const std::string &nameHint);
    void Play();
    void Demux(bool hasVideo, bool hasAudio);
    // The seek asked for, if any; waits a little for one first when `idle`.
    std::optional<int64_t> NextSeek(bool idle);
    void SeekTo(int64_t target);
    // The subtitle stream the program wants, or the file's default one; -1 for none.
    int WantedSubtitleStream() const;
    // Opens the decoder of `stream` (-1: none) unless it is the open one.
    void UseSubtitleStream(int stream);

    PlaybackContext m_context;
    AudioOutput m_audioOutput{m_context.clock};
    PacketQueue m_videoPackets;
    PacketQueue m_audioPackets;
    std::thread m_reader;
    PlayerInput *m_input = nullptr;  // the program's thread's: Stop cancels it

    // Written by the reader thread before Opened, read by the program after it.
    std::unique_ptr<Demuxer> m_demuxer;
    std::vector<StreamInfo> m_streams;
    int m_videoStream = -1;
    CodecContextPtr m_videoCodec;  // until the video pipeline takes it
    int64_t m_startPts = 0;
    double m_displayAspect = 0;
    int32_t m_decoderThreads = 0;
    std::atomic<int> m_audioStream{-1};

    std::atomic<int> m_wantedAudioStream{-1};
    std::atomic<int> m_subtitleStream{-1};
    std::atomic<int> m_wantedSubtitleStream{SubtitleStreamOfFile};
    std::unique_ptr<SubtitleDecoder> m_subtitles;  // the reader thread's
    std::mutex m_requestMutex;
    std::condition_variable m_requested;
    std::optional<int64_t> m_seekRequest;

    mutable std::mutex m_countsMutex;
    PlayerCounts m_counts;
};

} // namespace arkelo::mediapack
