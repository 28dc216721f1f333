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

// Multipliers of the carry-less folding paths. Folding a 128-bit lane forward by `bits`
// multiplies its first 64 bits (the higher powers, the CRC being reflected) by
// x^(bits + 32) mod G and its last 64 by x^(bits - 32) mod G. Each multiplier is kept
// reflected and shifted left by one, which absorbs the one-bit offset of a reflected
// carry-less product.
consteval uint32_t XPowerModG(int n)
{
    uint32_t r = 0x80000000u; // x^0: the reflected register keeps x^0 in bit 31
    for (int i = 0; i < n; ++i)
        r = (r >> 1) ^ ((r & 1) ? 0xEDB88320u : 0);
    return r;
}

struct FoldMultipliers {
    uint64_t first;
    uint64_t last;
};

consteval FoldMultipliers FoldBy(int bits)
{
    return {uint64_t(XPowerModG(bits + 32)) << 1, uint64_t(XPowerModG(bits - 32)) << 1};
}

// x86 paths, built only for x86 targets; callers check the CPU features first.
uint32_t UpdatePclmul(uint32_t crc, const uint8_t *data, size_t length);
uint32_t UpdatePclmulAvx(uint32_t crc, const uint8_t *data, size_t length);
uint32_t UpdateVpclmul256(uint32_t crc, const uint8_t *data, size_t length);
uint32_t UpdateVpclmul512(uint32_t crc, const uint8_t *data, size_t length);

const Crc32Implementation &ActiveCrc32();

} // namespace arkelo::crc32_detail
