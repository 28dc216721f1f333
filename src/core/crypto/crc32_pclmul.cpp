// Carry-less multiplication (PCLMULQDQ) folding on 128-bit registers, eight in flight,
// through the shared folding loop.
//
// Built with -mpclmul on this file only. It includes nothing but the intrinsics and our own
// declarations, so no inline library code compiled for PCLMULQDQ can be shared with the rest.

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

uint32_t UpdatePclmul(uint32_t crc, const uint8_t *p, size_t length)
{
    return update<Pclmul>(crc, p, length);
}

} // namespace arkelo::crc32_detail
