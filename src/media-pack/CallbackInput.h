#pragma once

// An InputSource over the program's PlayerInput. Closing the input belongs to this object's
// end, so the program hears Close exactly once, after the demuxer's last read.

#include "InputSource.h"
#include "core/media/MediaPackApi.h"

namespace arkelo::mediapack {

class CallbackInput final : public InputSource {
public:
    explicit CallbackInput(PlayerInput &input) : m_input(input) {}
    ~CallbackInput() override { m_input.Close(); }
    CallbackInput(const CallbackInput &) = delete;
    CallbackInput &operator=(const CallbackInput &) = delete;

    int32_t Read(uint8_t *buffer, int32_t size) override { return m_input.Read(buffer, size); }
    bool Seek(int64_t position) override { return m_input.Seek(position); }
    int64_t Size() override { return m_input.Size(); }

private:
    PlayerInput &m_input;
};

} // namespace arkelo::mediapack
