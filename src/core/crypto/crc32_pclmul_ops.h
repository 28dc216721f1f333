#pragma once

// The PCLMULQDQ register operations for the shared folding loop, on 128-bit registers, eight
// in flight. Included by the two PCLMULQDQ paths only: crc32_pclmul.cpp (legacy SSE encoding,
// for CPUs without AVX) and crc32_pclmul_avx.cpp (VEX encoding). Internal linkage, so each
// path keeps the copy built with its own flags.

#include "crc32_fold_template.h"

namespace arkelo::crc32_detail {
namespace {

struct Pclmul {
    using Register = __m128i;
    static constexpr int LanesPerRegister = 1;
    static constexpr int RegistersInFlight = 8;

    static Register widen(__m128i lane) { return lane; }
    static Register broadcast(__m128i lane) { return lane; }
    template <int>
    static __m128i lane(Register v) { return v; }
    static Register load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static Register xorRegisters(Register a, Register b) { return _mm_xor_si128(a, b); }

    static __m128i foldLane(__m128i lane, __m128i k, __m128i next)
    {
        return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)), next);
    }
    static Register fold(Register lanes, Register k, Register next) { return foldLane(lanes, k, next); }
};

} // namespace
} // namespace arkelo::crc32_detail
