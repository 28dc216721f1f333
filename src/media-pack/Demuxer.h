#pragma once

// An AVFormatContext that reads through an InputSource. A media file stands alone: the
// demuxer may not open further files or URLs (playlists, concat lists, references).

#include "FFmpeg.h"
#include "InputSource.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace arkelo::mediapack {

class Demuxer {
public:
    // Opens `input` and reads its stream information; null when FFmpeg finds no media in it
    // within a few seconds and a few megabytes.
    // `nameHint` (the file name) only helps to tell formats apart. Once `cancel` (may be null)
    // is set, reads and seeks fail and FFmpeg's own loops give up, so that demuxing ends soon.
    static std::unique_ptr<Demuxer> Open(std::unique_ptr<InputSource> input, const char *nameHint,
                                         const std::atomic<bool> *cancel = nullptr);
    ~Demuxer();
    Demuxer(const Demuxer &) = delete;
    Demuxer &operator=(const Demuxer &) = delete;

    AVFormatContext *Format() const { return m_format; }

private:
    Demuxer(std::unique_ptr<InputSource> input, const std::atomic<bool> *cancel)
        : m_input(std::move(input)), m_cancel(cancel)
    {
    }

    bool Cancelled() const { return m_cancel && *m_cancel; }
    static int Interrupted(void *opaque);
    static int ReadInput(void *opaque, uint8_t *buffer, int size);
    static int64_t SeekInput(void *opaque, int64_t offset, int whence);

    std::unique_ptr<InputSource> m_input;
    const std::atomic<bool> *m_cancel;
    int64_t m_position = 0;
    std::optional<std::chrono::steady_clock::time_point> m_openDeadline;  // while opening
    bool m_openTimedOut = false;
    AVIOContext *m_io = nullptr;
    AVFormatContext *m_format = nullptr;
};

} // namespace arkelo::mediapack
