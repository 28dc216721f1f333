#pragma once

// An InputSource over the program's PlayerInput. Closing the input belongs to this object's
// end, so the program hears Close exactly once, after the demuxer's last read. Once `stop` is
// set reads fail, so that a stop during an open does not wait for FFmpeg's probing.

#include "InputSource.h"
#include "core/media/MediaPackApi.h"

#include <atomic>

namespace arkelo::mediapack {

class CallbackInput final : public InputSource {
public:
    CallbackInput(PlayerInput &input, const std::atomic<bool> &stop) : m_input(input), m_stop(stop) {}
    ~CallbackInput() override { m_input.Close(); }
    CallbackInput(const CallbackInput &) = delete;
    CallbackInput &operator=(const CallbackInput &) = delete;

    int32_t Read(uint8_t *buffer, int32_t size) override { return m_stop ? -1 : m_input.Read(buffer, size); }
    bool Seek(int64_t position) override { return !m_stop && m_input.Seek(position); }
    int64_t Size() override { return m_input.Size(); }

private:
    PlayerInput &m_input;
    const std::atomic<bool> &m_stop;
};

} // namespace arkelo::mediapack
