/*
 * Decodes subtitle packets into cues with absolute times in microseconds and hands them to the
 * player's events. Open builds the FFmpeg context, and Decode then works out one start and end for
 * a packet and sends a cue for each rectangle that yields text or a usable picture. Text and
 * pixels are lent to the events through buffers that the decoder owns or soon destroys.
 */
#include "SubtitleDecoder.h"

#include <climits>
#include <cstring>

namespace arkelo::mediapack {

namespace {

// Eight commas come before the text; commas after those belong to the text and are kept.
constexpr int AssFieldsBeforeText = 8;

// Frees what the AVSubtitle points to, not the struct itself, so a unique_ptr can hold one that
// lives on the stack.
struct SubtitleFree {
    void operator()(AVSubtitle *subtitle) const { avsubtitle_free(subtitle); }
};

int64_t Microseconds(int64_t value, AVRational timeBase)
{
    return av_rescale_q(value, timeBase, AVRational{1, AV_TIME_BASE});
}

} // namespace

std::string VisibleAssText(const char *event)
{
    const char *text = event;
    // For "0,0,Default,,0,0,0,,Hello, you" the pointer ends up after the eighth comma, at "Hello,
    // you".
    for (int commas = 0; commas < AssFieldsBeforeText && text; ++commas) {
        text = std::strchr(text, ',');
        if (text)
            ++text;
    }
    if (!text)
        text = event;  // not an event line: all of it is text
    std::string visible;
    bool inOverride = false;
    for (const char *at = text; *at; ++at) {
        // A block with no closing brace hides the rest of the event.
        if (inOverride) {
            inOverride = *at != '}';
            continue;
        }
        if (*at == '{') {
            inOverride = true;
        } else if (*at == '\\' && (at[1] == 'N' || at[1] == 'n')) {
            // Reading at[1] stays inside the string: after a final backslash it is the terminating
            // zero, and the backslash is then kept as text.
            visible += '\n';
            ++at;
        } else if (*at == '\\' && at[1] == 'h') {
            visible += ' ';
            ++at;
        } else if (*at != '\r') {
            visible += *at;
        }
    }
    // An event made up of override blocks and blank lines ends up empty, which Decode skips.
    while (!visible.empty() && (visible.back() == '\n' || visible.back() == ' '))
        visible.pop_back();
    return visible;
}

std::unique_ptr<SubtitleDecoder> SubtitleDecoder::Open(const AVStream &stream, int videoWidth, int videoHeight)
{
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
        return nullptr;
    const AVCodec *decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!decoder)
        return nullptr;
    CodecContextPtr codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream.codecpar) < 0)
        return nullptr;
    codec->pkt_timebase = stream.time_base;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return nullptr;
    return std::unique_ptr<SubtitleDecoder>(new SubtitleDecoder(std::move(codec), stream, videoWidth, videoHeight));
}

void SubtitleDecoder::Decode(AVPacket &packet, PlayerEvents &events)
{
    AVSubtitle subtitle{};
    int got = 0;
    if (avcodec_decode_subtitle2(m_codec.get(), &subtitle, &got, &packet) < 0 || !got)
        return;
    // From here on, every return releases the rectangles.
    const std::unique_ptr<AVSubtitle, SubtitleFree> owner(&subtitle);
    int64_t base = AV_NOPTS_VALUE;
    // The packet's time is in stream units and needs rescaling; the subtitle's own pts is already
    // in AV_TIME_BASE units.
    if (packet.pts != AV_NOPTS_VALUE)
        base = Microseconds(packet.pts, m_timeBase);
    else if (subtitle.pts != AV_NOPTS_VALUE)
        base = subtitle.pts;
    if (base == AV_NOPTS_VALUE)
        return;
    PackSubtitle cue;
    cue.stream = m_stream;
    // Display times are milliseconds counted from the base: with base 2000000 and a start of 500,
    // the cue starts at 2500000.
    cue.start = base + int64_t{subtitle.start_display_time} * 1000;
    // An end that is not after the start, or the UINT32_MAX mark, tells nothing, so the packet's
    // duration is used, and failing that the cue stays open.
    if (subtitle.end_display_time > subtitle.start_display_time && subtitle.end_display_time != UINT32_MAX)
        cue.end = base + int64_t{subtitle.end_display_time} * 1000;
    else if (packet.duration > 0)
        cue.end = base + Microseconds(packet.duration, m_timeBase);
    else
        cue.end = INT64_MAX;
    if (subtitle.num_rects == 0) {
        events.Subtitle(cue);  // the end of what shows
        return;
    }
    for (unsigned i = 0; i < subtitle.num_rects; ++i) {
        const AVSubtitleRect &rect = *subtitle.rects[i];
        if (rect.type == SUBTITLE_BITMAP) {
            ShowPicture(rect, cue, events);
            continue;
        }
        std::string text;
        if (rect.type == SUBTITLE_ASS && rect.ass)
            text = VisibleAssText(rect.ass);
        else if (rect.type == SUBTITLE_TEXT && rect.text)
            text = rect.text;
        if (text.empty())
            continue;
        // The pointer is good until this pass of the loop ends, when the string is destroyed.
        cue.text = text.c_str();
        events.Subtitle(cue);
    }
}

void SubtitleDecoder::ShowPicture(const AVSubtitleRect &rect, PackSubtitle cue, PlayerEvents &events)
{
    // The upper limit on colors keeps the copy below inside the 256-entry palette.
    if (rect.w <= 0 || rect.h <= 0 || rect.w > MaxFrameSide || rect.h > MaxFrameSide || rect.x < 0 || rect.y < 0
        || !rect.data[0] || !rect.data[1] || rect.nb_colors <= 0 || rect.nb_colors > 256)
        return;
    uint32_t palette[256] = {};
    std::memcpy(palette, rect.data[1], sizeof(uint32_t) * static_cast<size_t>(rect.nb_colors));
    m_pixels.resize(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h));
    for (int y = 0; y < rect.h; ++y) {
        // Source rows are linesize apart, which may be more than the width, while m_pixels is
        // packed; that is why the picture's stride is w * 4.
        const uint8_t *indices = rect.data[0] + static_cast<ptrdiff_t>(y) * rect.linesize[0];
        uint32_t *row = m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(rect.w);
        for (int x = 0; x < rect.w; ++x)
            row[x] = indices[x] < rect.nb_colors ? palette[indices[x]] : 0;
    }
    // The picture points into m_pixels, which the next picture overwrites.
    cue.picture = PackFrame{rect.w, rect.h, rect.w * 4, reinterpret_cast<const uint8_t *>(m_pixels.data())};
    cue.x = rect.x;
    cue.y = rect.y;
    // The decoder learns the stream's size from its header or its display sets; a stream that
    // tells none, played without video, is placed on the picture's own extent.
    const AVCodecContext &codec = *m_codec;
    const bool ownArea =
        codec.width > 0 && codec.height > 0 && codec.width <= MaxFrameSide && codec.height <= MaxFrameSide;
    const bool videoArea = m_videoWidth > 0 && m_videoHeight > 0;
    // For a rectangle 520 wide at x 100, with neither a decoder size nor a video size, the area is
    // 620 wide.
    cue.areaWidth = ownArea ? codec.width : videoArea ? m_videoWidth : rect.x + rect.w;
    cue.areaHeight = ownArea ? codec.height : videoArea ? m_videoHeight : rect.y + rect.h;
    events.Subtitle(cue);
}

void SubtitleDecoder::Flush()
{
    avcodec_flush_buffers(m_codec.get());
}

} // namespace arkelo::mediapack
