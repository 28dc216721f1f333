#pragma once

// An AVFormatContext that reads through an InputSource. A media file stands alone: the
// demuxer may not open further files or URLs (playlists, concat lists, references).

#include "FFmpeg.h"
#include "InputSource.h"

#include <memory>

namespace arkelo::mediapack {

class Demuxer {
public:
    // Opens `input` and reads its stream information; null when FFmpeg finds no media in it.
    // `nameHint` (the file name) only helps to tell formats apart.
    static std::unique_ptr<Demuxer> Open(std::unique_ptr<InputSource> input, const char *nameHint);
    ~Demuxer();
    Demuxer(const Demuxer &) = delete;
    Demuxer &operator=(const Demuxer &) = delete;

    AVFormatContext *Format() const { return m_format; }

private:
    explicit Demuxer(std::unique_ptr<InputSource> input) : m_input(std::move(input)) {}

    static int ReadInput(void *opaque, uint8_t *buffer, int size);
    static int64_t SeekInput(void *opaque, int64_t offset, int whence);

    std::unique_ptr<InputSource> m_input;
    int64_t m_position = 0;
    AVIOContext *m_io = nullptr;
    AVFormatContext *m_format = nullptr;
};

} // namespace arkelo::mediapack
