#pragma once

// The CRC-32 implementations behind UnitCrc32.h. Each advances a raw (not complemented)
// register over a buffer.

#include <cstddef>
#include <cstdint>

namespace arkelo::crc32_detail {

using UpdateFunction = uint32_t (*)(uint32_t crc, const uint8_t *data, size_t length);

struct Crc32Implementation {
    const char *name;
    bool (*supported)();
    UpdateFunction update;
};

uint32_t UpdatePortable(uint32_t crc, const uint8_t *data, size_t length);

const Crc32Implementation &ActiveCrc32();

} // namespace arkelo::crc32_detail
