#include "Demuxer.h"

#include "core/media/MediaPackApi.h"

#include <algorithm>
#include <string>

namespace arkelo::mediapack {

namespace {

constexpr int IoBufferSize = 64 * 1024;
// How much a probe may read and how much of the streams' time it may decode, and how long
// opening may take in all: past these FFmpeg gives up with what it found. A hostile file can
// otherwise keep a probe decoding for as long as the file lasts.
constexpr int64_t ProbeBytes = 5'000'000;
constexpr int64_t ProbeStreamTime = 5 * int64_t(AV_TIME_BASE);
constexpr std::chrono::seconds OpenTimeLimit{5};

int RefuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **)
{
    return AVERROR(EPERM);
}

unsigned PictureStreamCount(const AVFormatContext &format)
{
    unsigned count = 0;
    for (unsigned i = 0; i < format.nb_streams; ++i)
        count += format.streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO ? 1 : 0;
    return count;
}

// FFmpeg's decoders of everything but pictures, as a list for its codec whitelist.
const char *NonPictureDecoders()
{
    static const std::string names = [] {
        std::string list;
        void *at = nullptr;
        while (const AVCodec *codec = av_codec_iterate(&at)) {
            if (av_codec_is_decoder(codec) && codec->type != AVMEDIA_TYPE_VIDEO)
                list.append(list.empty() ? "" : ",").append(codec->name);
        }
        return list;
    }();
    return names.c_str();
}

// Stream-info decoders get the same limits as the pack's own: one thread, bounded pictures.
// They are all open at once, each holding its frames, so the pictures' bound is shared among
// them: a small file of many huge picture streams would otherwise take gigabytes. A stream
// whose frames exceed its share keeps what the parser found, and decodes later alone.
// FFmpeg gives these options only to the decoders it opens before it reads; one it opens
// later (for a stream that appears as it reads, as in MPEG-TS or FLV, one whose codec it
// guesses from the packets, or one it reopens) gets its defaults, pictures unbounded. So once
// it reads it opens none for pictures (see Demuxer::Interrupted): such a stream keeps what
// the parser found, and its first frame comes from our own decoders.
bool FindStreamInfo(AVFormatContext *format)
{
    const unsigned streams = format->nb_streams;
    auto options = std::make_unique<AVDictionary *[]>(streams);
    const std::string maxPixels = std::to_string(MaxFramePixels / std::max(PictureStreamCount(*format), 1u));
    for (unsigned i = 0; i < streams; ++i) {
        av_dict_set(&options[i], "threads", "1", 0);
        av_dict_set(&options[i], "max_pixels", maxPixels.c_str(), 0);
    }
    const int result = avformat_find_stream_info(format, options.get());
    for (unsigned i = 0; i < streams; ++i)
        av_dict_free(&options[i]);
    return result >= 0;
}

} // namespace

std::unique_ptr<Demuxer> Demuxer::Open(std::unique_ptr<InputSource> input, const char *nameHint,
                                       const std::atomic<bool> *cancel)
{
    std::unique_ptr<Demuxer> demuxer(new Demuxer(std::move(input), cancel));
    auto *buffer = static_cast<unsigned char *>(av_malloc(IoBufferSize));
    if (!buffer)
        return nullptr;
    demuxer->m_io = avio_alloc_context(buffer, IoBufferSize, 0, demuxer.get(), &ReadInput, nullptr, &SeekInput);
    if (!demuxer->m_io) {
        av_free(buffer);
        return nullptr;
    }
    AVFormatContext *format = avformat_alloc_context();
    if (!format)
        return nullptr;
    format->pb = demuxer->m_io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->io_open = &RefuseNestedOpen;
    format->interrupt_callback = {&Interrupted, demuxer.get()};
    format->probesize = ProbeBytes;
    format->max_analyze_duration = ProbeStreamTime;
    demuxer->m_openDeadline = std::chrono::steady_clock::now() + OpenTimeLimit;
    // Demuxers that open through io_open are refused there; the concat demuxer opens its own
    // contexts, which inherit the protocol whitelist, so that names no protocol at all.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "none", 0);
    const int opened = avformat_open_input(&format, nameHint, nullptr, &options);  // frees `format` on failure
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;
    demuxer->m_format = format;
    if (!FindStreamInfo(format) || demuxer->m_openTimedOut)
        return nullptr;
    demuxer->m_openDeadline.reset();
    return demuxer;
}

Demuxer::~Demuxer()
{
    avformat_close_input(&m_format);
    if (m_io)
        av_freep(&m_io->buffer);
    avio_context_free(&m_io);
}

int Demuxer::Interrupted(void *opaque)
{
    auto *self = static_cast<Demuxer *>(opaque);
    // The first call on an open file comes as stream info starts to read, its decoders with
    // our options open: from there on it opens no picture decoder (see FindStreamInfo).
    if (self->m_format && !self->m_format->codec_whitelist)
        self->m_format->codec_whitelist = av_strdup(NonPictureDecoders());
    if (self->m_openDeadline && std::chrono::steady_clock::now() > *self->m_openDeadline)
        self->m_openTimedOut = true;
    return self->Cancelled() || self->m_openTimedOut ? 1 : 0;
}

int Demuxer::ReadInput(void *opaque, uint8_t *buffer, int size)
{
    auto *self = static_cast<Demuxer *>(opaque);
    // Demuxers that scan for their next packet read on without asking FFmpeg's interrupt
    // callback; a failed read ends them.
    if (self->Cancelled() || self->m_openTimedOut)
        return AVERROR_EXIT;
    const int32_t got = self->m_input->Read(buffer, size);
    if (got < 0)
        return AVERROR(EIO);
    if (got == 0)
        return AVERROR_EOF;
    self->m_position += got;
    return got;
}

int64_t Demuxer::SeekInput(void *opaque, int64_t offset, int whence)
{
    auto *self = static_cast<Demuxer *>(opaque);
    if (self->Cancelled())
        return AVERROR_EXIT;
    const int64_t size = self->m_input->Size();
    if (whence & AVSEEK_SIZE)
        return size >= 0 ? size : AVERROR(ENOSYS);
    // Offsets are computed from the file's own fields, so their sums may overflow.
    int64_t target = 0;
    bool overflow = false;
    switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        overflow = __builtin_add_overflow(self->m_position, offset, &target);
        break;
    case SEEK_END:
        if (size < 0)
            return AVERROR(ENOSYS);
        overflow = __builtin_add_overflow(size, offset, &target);
        break;
    default:
        return AVERROR(EINVAL);
    }
    if (overflow || target < 0)
        return AVERROR(EINVAL);
    if (!self->m_input->Seek(target))
        return AVERROR(EIO);
    self->m_position = target;
    return target;
}

} // namespace arkelo::mediapack
