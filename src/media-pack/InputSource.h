#pragma once

// Where a demuxer's bytes come from: a file now, a decrypting archive stream for the player.
// The set is what a custom AVIOContext needs and no more.

#include <cstdint>

namespace arkelo::mediapack {

class InputSource {
public:
    virtual ~InputSource() = default;
    // Up to `size` bytes at the current position: the count read, 0 at the end, -1 on error.
    virtual int32_t Read(uint8_t *buffer, int32_t size) = 0;
    // Moves to `position` bytes from the start; false when that is not possible.
    virtual bool Seek(int64_t position) = 0;
    // The length in bytes, -1 when unknown.
    virtual int64_t Size() = 0;
};

} // namespace arkelo::mediapack
