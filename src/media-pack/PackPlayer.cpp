/*
 * Plays one input at a time on a reader thread. Run opens the file, then either decodes it to
 * nowhere or lets Play build the audio and video pipelines, which Demux feeds through two packet
 * queues. The program's calls leave the demuxer alone: they set values in the shared context, or
 * store a wanted stream or a seek that the reader picks up between packets. SeekTo then moves
 * file, queues, audio output and clock to one position together. Stop joins the reader, and must
 * do so before the members serve another file.
 */
#include "PackPlayer.h"

#include "AudioPipeline.h"
#include "CallbackInput.h"
#include "NullPlayback.h"
#include "StreamDecoder.h"
#include "VideoPipeline.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace arkelo::mediapack {

namespace {

// Only requests and Stop wake the idle reader, not a queue running low, so this bounds how long it
// takes to notice that packets are needed.
constexpr auto RequestPoll = std::chrono::milliseconds(10);
constexpr double MinSpeed = 0.1;
constexpr double MaxSpeed = 10.0;
constexpr int FallbackSampleRate = 48000;
constexpr int MaxSampleRate = 384000;

const char *LanguageOf(const AVStream &stream)
{
    const AVDictionaryEntry *entry = av_dict_get(stream.metadata, "language", nullptr, 0);
    return entry ? entry->value : "";
}

} // namespace

void PackPlayer::Open(PlayerInput *input, PlayerEvents *events, const char *nameHint, const PlayerOptions &options)
{
    // With the old reader joined, the resets below cannot race with it, and the new thread starts
    // only after them. A seek left over from the last file would otherwise be applied to this one.
    Stop();
    m_context.stop = false;
    m_context.events = events;
    m_context.currentPts = 0;
    m_decoderThreads = std::max(options.decoderThreads, 0);
    {
        std::lock_guard lock(m_requestMutex);
        m_seekRequest.reset();
    }
    {
        std::lock_guard lock(m_countsMutex);
        m_counts = PlayerCounts{};
    }
    SetPaused(options.paused);
    m_input = input;
    m_reader = std::thread(&PackPlayer::Run, this, input, std::string(nameHint ? nameHint : ""), options);
}

void PackPlayer::Stop()
{
    // Set before anything is woken, so that a thread that wakes finds it. An event handler running
    // on the reader must not come here, as a thread cannot join itself.
    m_context.stop = true;
    // A read that waits on the input, in the open or in demuxing, ends with this.
    if (m_input)
        m_input->Cancel();
    m_requested.notify_all();
    m_videoPackets.Abort();
    m_audioPackets.Abort();
    if (m_reader.joinable())
        m_reader.join();
    // Cleared only here, so the input must stay alive until Stop, even when playback has ended by
    // itself.
    m_input = nullptr;
}

void PackPlayer::Run(PlayerInput *input, std::string nameHint, PlayerOptions options)
{
    if (!OpenFile(*input, nameHint)) {
        // Destroys the demuxer, and with it the CallbackInput that closes the input, before the
        // program hears of the failure.
        m_demuxer.reset();
        if (!m_context.stop)
            m_context.events->OpenFailed();
        return;
    }
    AVFormatContext *format = m_demuxer->Format();
    const AVCodecParameters *picture = m_videoStream >= 0 ? format->streams[m_videoStream]->codecpar : nullptr;
    // AV_NOPTS_VALUE is itself negative, so each negative duration is reported as unknown. A file
    // without a picture reports 0 x 0.
    m_context.events->Opened(format->duration >= 0 ? format->duration : AV_NOPTS_VALUE, picture ? picture->width : 0,
                             picture ? picture->height : 0);
    if (options.startPts > 0) {
        // Taken before the first packet is read, unless the program sought elsewhere already.
        std::lock_guard lock(m_requestMutex);
        if (!m_seekRequest)
            m_seekRequest = options.startPts;
    }
    if (options.nullOutput) {
        const int audioStream = m_audioStream;
        CodecContextPtr audio = audioStream >= 0 ? OpenDecoder(*format->streams[audioStream], 1) : nullptr;
        const PlayerCounts counts = DecodeToNowhere(*format, m_videoStream, m_videoCodec.get(), audioStream,
                                                    audio.get(), m_context.stop);
        {
            std::lock_guard lock(m_countsMutex);
            m_counts = counts;
        }
        m_videoCodec.reset();
        // Ended means that the file ran out; a run cut short by Stop stays silent.
        if (!m_context.stop)
            m_context.events->Ended();
    } else {
        Play();
    }
    m_demuxer.reset();
}

bool PackPlayer::OpenFile(PlayerInput &input, const std::string &nameHint)
{
    m_streams.clear();
    m_videoStream = -1;
    m_audioStream = -1;
    m_displayAspect = 0;
    // No CallbackInput exists yet to close the input, so this path closes it by hand.
    if (!input.Open()) {
        input.Close();
        return false;
    }
    m_demuxer = Demuxer::Open(std::make_unique<CallbackInput>(input), nameHint.c_str());
    if (!m_demuxer || m_context.stop)
        return false;
    AVFormatContext *format = m_demuxer->Format();
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream &stream = *format->streams[i];
        const AVMediaType type = stream.codecpar->codec_type;
        // A subtitle stream without a decoder is not marked as one, so it can be neither chosen
        // nor picked as the default.
        m_streams.push_back(StreamInfo{type == AVMEDIA_TYPE_AUDIO,
                                       type == AVMEDIA_TYPE_SUBTITLE && avcodec_find_decoder(stream.codecpar->codec_id),
                                       (stream.disposition & AV_DISPOSITION_DEFAULT) != 0, LanguageOf(stream)});
        if (m_videoStream < 0 && IsPlayableVideo(stream))
            m_videoStream = static_cast<int>(i);
    }
    if (m_videoStream >= 0) {
        AVStream *stream = format->streams[m_videoStream];
        m_videoCodec = OpenDecoder(*stream, m_decoderThreads);
        const AVCodecParameters *parameters = stream->codecpar;
        // Pixels need not be square: 720 x 576 at 16:15 is shown at 720 * 16 / 15 / 576 = 1.333.
        // An unknown ratio counts as 1.
        const AVRational pixelAspect = av_guess_sample_aspect_ratio(format, stream, nullptr);
        if (!m_videoCodec)
            m_videoStream = -1;
        else if (parameters->width > 0 && parameters->height > 0)
            m_displayAspect = parameters->width * (pixelAspect.num > 0 ? av_q2d(pixelAspect) : 1.0) / parameters->height;
    }
    const int wanted = m_wantedAudioStream;
    int audio = wanted >= 0 && wanted < StreamCount() && m_streams[wanted].audio
                    ? wanted
                    : av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // This decoder is dropped at once; it only proves that the stream can be decoded. The pipeline
    // opens its own.
    if (audio >= 0 && !OpenDecoder(*format->streams[audio], 1))
        audio = -1;
    m_audioStream = audio;
    m_subtitles.reset();
    m_subtitleStream = -1;
    // Some containers start above zero. This is the position playback begins at and the lowest one
    // a seek may reach.
    m_startPts = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
    return m_videoStream >= 0 || audio >= 0;
}

void PackPlayer::Play()
{
    AVFormatContext *format = m_demuxer->Format();
    m_videoPackets.Reset();
    m_audioPackets.Reset();
    m_context.clock.Set(m_startPts);
    m_context.currentPts = m_startPts;

    bool hasAudio = m_audioStream >= 0;
    std::optional<AudioPipeline> audio;
    if (hasAudio) {
        const AVCodecParameters *parameters = format->streams[m_audioStream]->codecpar;
        // The rate comes from the file: 0, a negative value or anything above 384000 gives way to
        // 48000.
        const int rate = parameters->sample_rate > 0 && parameters->sample_rate <= MaxSampleRate ? parameters->sample_rate
                                                                                                   : FallbackSampleRate;
        m_audioOutput.Open(rate, parameters->ch_layout.nb_channels);
        m_audioOutput.Clear(m_audioPackets.Serial());
        m_audioOutput.SetDrivesClock(m_context.speed == 0);
        // The pipeline holds a reference to m_audioStream, so it sees the change SeekTo makes. It
        // reports the position only when there is no picture.
        audio.emplace(m_context, m_audioPackets, m_audioOutput, *format, m_audioStream, m_videoStream < 0);
        hasAudio = audio->Start();
    }
    const bool hasVideo = m_videoStream >= 0;
    // Begin needs to know whether audio really runs, so it follows Start, which may have cleared
    // hasAudio.
    m_context.Begin(hasVideo, hasAudio);
    UseSubtitleStream(WantedSubtitleStream());
    std::optional<VideoPipeline> video;
    if (hasVideo) {
        video.emplace(m_context, m_videoPackets, std::move(m_videoCodec), *format->streams[m_videoStream]);
        video->Start();
    }

    Demux(hasVideo, hasAudio);

    // The queues are aborted before the pipelines that take packets from them are destroyed, and
    // the audio output closes after its pipeline is gone.
    m_videoPackets.Abort();
    m_audioPackets.Abort();
    video.reset();
    audio.reset();
    m_audioOutput.Close();
    m_subtitles.reset();
}

void PackPlayer::Demux(bool hasVideo, bool hasAudio)
{
    AVFormatContext *format = m_demuxer->Format();
    PacketPtr packet(av_packet_alloc());
    if (!packet)
        return;
    bool ended = false;
    while (!m_context.stop) {
        // Both queues must be full to idle, because one that runs short can only be filled by
        // reading past the other's packets. A stream that is not played counts as full.
        const bool idle = ended
                          || ((!hasVideo || m_videoPackets.HasEnough()) && (!hasAudio || m_audioPackets.HasEnough()));
        if (const std::optional<int64_t> target = NextSeek(idle)) {
            SeekTo(*target);
            ended = false;
            continue;
        }
        if (idle)
            continue;
        const int read = av_read_frame(format, packet.get());
        if (read == AVERROR(EAGAIN))
            continue;
        if (read < 0) {
            // The end of the file, or damage that ends it: the pipelines play out what they hold.
            m_videoPackets.PushEnd();
            m_audioPackets.PushEnd();
            // The loop stays alive after the end so that a seek can resume reading; from here only
            // Stop leaves it.
            ended = true;
            continue;
        }
        if (IsSubtitleStream(packet->stream_index)) {
            // A stream turned off stops here; a new one starts with the seek its choice made.
            UseSubtitleStream(WantedSubtitleStream());
            if (m_subtitles && packet->stream_index == m_subtitleStream)
                m_subtitles->Decode(*packet, *m_context.events);
            av_packet_unref(packet.get());
            continue;
        }
        PacketQueue *queue = nullptr;
        if (hasVideo && packet->stream_index == m_videoStream)
            queue = &m_videoPackets;
        else if (hasAudio && packet->stream_index == m_audioStream)
            queue = &m_audioPackets;
        if (!queue) {
            av_packet_unref(packet.get());
            continue;
        }
        // The queue takes over the filled packet and a new one replaces it for the next read.
        // Packets that are not queued are unreferenced and reused instead.
        queue->Push(std::exchange(packet, PacketPtr(av_packet_alloc())));
        if (!packet)
            return;
    }
}

// Takes the pending request and leaves none, so of several seeks made between two packets only the
// last is carried out. It waits only when idle, and the wait releases the mutex so that Seek can
// get in.
std::optional<int64_t> PackPlayer::NextSeek(bool idle)
{
    std::unique_lock lock(m_requestMutex);
    if (idle && !m_seekRequest && !m_context.stop)
        m_requested.wait_for(lock, RequestPoll);
    return std::exchange(m_seekRequest, std::nullopt);
}

void PackPlayer::SeekTo(int64_t target)
{
    // A change of audio stream rides on a seek, so that the new stream starts where the old
    // one stood.
    const int wanted = m_wantedAudioStream;
    // A file that opened without audio keeps -1, and a wanted index that is no audio stream leaves
    // the old one playing.
    if (m_audioStream >= 0 && wanted >= 0 && wanted < StreamCount() && m_streams[wanted].audio)
        m_audioStream = wanted;
    UseSubtitleStream(WantedSubtitleStream());
    if (m_subtitles)
        m_subtitles->Flush();
    target = std::max(target, m_startPts);
    AVFormatContext *format = m_demuxer->Format();
    if (m_videoStream >= 0) {
        // In the picture's own time base, rounded down: FFmpeg rounds to the nearest, so that a
        // target just before a keyframe (a step back onto the frame before it) landed on it.
        const AVRational timeBase = format->streams[m_videoStream]->time_base;
        // With ticks of 1/24 s, 999999 microseconds are 23.99998 ticks and become 23; rounding to
        // the nearest would give 24.
        const int64_t at = av_rescale_q_rnd(target, AVRational{1, AV_TIME_BASE}, timeBase, AV_ROUND_DOWN);
        // The target is also the upper limit, which asks for a point at or before it, not after.
        avformat_seek_file(format, m_videoStream, INT64_MIN, at, at, 0);
    } else {
        avformat_seek_file(format, -1, INT64_MIN, target, target, 0);
    }
    // Both queues, used or not, so that their serials stay equal.
    m_videoPackets.Flush(target);
    m_audioPackets.Flush(target);
    // Follows the flush, since it passes on the serial the audio queue has now.
    m_audioOutput.Clear(m_audioPackets.Serial());
    m_context.clock.Set(target);
    m_context.currentPts = target;
    m_context.events->Position(target);
}

void PackPlayer::SetPaused(bool paused)
{
    // Steps asked for in one pause must not carry over into the next.
    m_context.stepsAsked = 0;
    m_context.paused = paused;
    m_context.clock.SetPaused(paused);
    m_audioOutput.SetPaused(paused);
}

void PackPlayer::Seek(int64_t pts)
{
    std::lock_guard lock(m_requestMutex);
    m_seekRequest = pts;
    m_requested.notify_all();
}

void PackPlayer::StepFrame()
{
    if (m_context.paused)
        ++m_context.stepsAsked;
}

void PackPlayer::SetVolume(int32_t volume)
{
    m_context.volume = std::clamp(volume, 0, 128);
}

void PackPlayer::SetMuted(bool muted)
{
    m_context.muted = muted;
}

void PackPlayer::SetAudioHook(bool enabled)
{
    m_context.audioHook = enabled;
}

void PackPlayer::SetSpeed(double speed)
{
    // 0.05 becomes 0.1 and 20 becomes 10. Zero, negative values and NaN become 0, the mode in
    // which the audio output drives the clock; the clock itself then runs at 1.
    const double clamped = speed > 0 ? std::clamp(speed, MinSpeed, MaxSpeed) : 0.0;
    m_context.speed = clamped;
    m_context.clock.SetSpeed(clamped > 0 ? clamped : 1.0);
    m_audioOutput.SetDrivesClock(clamped == 0);
}

void PackPlayer::SelectAudioStream(int32_t stream)
{
    m_wantedAudioStream = stream;
    // Seeking to the current position is what makes the reader switch; without a playing audio
    // stream there is nothing to switch.
    if (m_audioStream >= 0 && stream != m_audioStream)
        Seek(m_context.currentPts);
}

// Turns the stored choice into a stream index: a valid index stands, SubtitleStreamOfFile picks
// the first default subtitle stream, and anything else gives -1 for none.
int PackPlayer::WantedSubtitleStream() const
{
    const int wanted = m_wantedSubtitleStream;
    if (wanted >= 0)
        return IsSubtitleStream(wanted) ? wanted : -1;
    if (wanted != SubtitleStreamOfFile)
        return -1;
    for (int stream = 0; stream < StreamCount(); ++stream) {
        if (m_streams[stream].subtitle && m_streams[stream].isDefault)
            return stream;
    }
    return -1;
}

void PackPlayer::UseSubtitleStream(int stream)
{
    // Nothing to do when subtitles are already off or this stream's decoder is open. After a
    // failed open m_subtitleStream stays -1, so a later call tries again.
    if (stream == m_subtitleStream && (stream < 0 || m_subtitles))
        return;
    m_subtitles.reset();
    m_subtitleStream = -1;
    if (stream < 0)
        return;
    AVFormatContext *format = m_demuxer->Format();
    const AVCodecParameters *picture = m_videoStream >= 0 ? format->streams[m_videoStream]->codecpar : nullptr;
    m_subtitles = SubtitleDecoder::Open(*format->streams[stream], picture ? picture->width : 0,
                                        picture ? picture->height : 0);
    if (m_subtitles)
        m_subtitleStream = stream;
}

void PackPlayer::SelectSubtitleStream(int32_t stream)
{
    m_wantedSubtitleStream = stream;
    const int wanted = WantedSubtitleStream();
    // Turning subtitles off needs no seek, because Demux drops the decoder at the next subtitle
    // packet.
    if (m_reader.joinable() && wanted >= 0 && wanted != m_subtitleStream)
        Seek(m_context.currentPts);
}

void PackPlayer::SetOutputSize(int32_t width, int32_t height)
{
    m_context.SetOutputSize(width, height);
}

int32_t PackPlayer::StreamCount() const
{
    return static_cast<int32_t>(m_streams.size());
}

bool PackPlayer::IsAudioStream(int32_t stream) const
{
    return stream >= 0 && stream < StreamCount() && m_streams[stream].audio;
}

bool PackPlayer::IsSubtitleStream(int32_t stream) const
{
    return stream >= 0 && stream < StreamCount() && m_streams[stream].subtitle;
}

bool PackPlayer::IsDefaultStream(int32_t stream) const
{
    return stream >= 0 && stream < StreamCount() && m_streams[stream].isDefault;
}

const char *PackPlayer::StreamLanguage(int32_t stream) const
{
    // The pointer belongs to m_streams and lasts until the next file is opened; an index out of
    // range gives an empty string.
    return stream >= 0 && stream < StreamCount() ? m_streams[stream].language.c_str() : "";
}

int32_t PackPlayer::AudioStream() const
{
    return m_audioStream;
}

int32_t PackPlayer::SubtitleStream() const
{
    // Reports the choice, which may run ahead of the decoder until the reader acts on it.
    return WantedSubtitleStream();
}

double PackPlayer::DisplayAspect() const
{
    return m_displayAspect;
}

int64_t PackPlayer::CurrentPts() const
{
    return m_context.currentPts;
}

PlayerCounts PackPlayer::Counts() const
{
    std::lock_guard lock(m_countsMutex);
    return m_counts;
}

void PackPlayer::Release()
{
    // Matches the new in the pack's factory, so the caller must not touch the player afterwards.
    delete this;
}

} // namespace arkelo::mediapack
