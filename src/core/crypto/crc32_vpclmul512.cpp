// Carry-less folding on 512-bit registers (VPCLMULQDQ with AVX-512): four registers, 16
// lanes of 128 bits, in flight, through the shared folding loop. Four registers already keep
// the carry-less multiplier busy; more measured no faster.
//
// Built with -mvpclmulqdq -mavx512f on this file only. It includes nothing but the
// intrinsics and our own declarations, so no inline library code compiled for AVX-512 can be
// shared with the rest.

#include "crc32_fold_template.h"

namespace arkelo::crc32_detail {
namespace {

struct Vpclmul512 {
    using Register = __m512i;
    static constexpr int LanesPerRegister = 4;
    static constexpr int RegistersInFlight = 4;

    static Register widen(__m128i lane) { return _mm512_zextsi128_si512(lane); }
    static Register broadcast(__m128i lane) { return _mm512_broadcast_i32x4(lane); }
    template <int I>
    static __m128i lane(Register v)
    {
        if constexpr (I == 0)
            return _mm512_castsi512_si128(v);
        else
            return _mm512_extracti32x4_epi32(v, I);
    }
    static Register load(const uint8_t *p) { return _mm512_loadu_si512(p); }
    static Register xorRegisters(Register a, Register b) { return _mm512_xor_si512(a, b); }

    // 0x96: three-way XOR
    static Register fold(Register lanes, Register k, Register next)
    {
        return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(lanes, k, 0x00), _mm512_clmulepi64_epi128(lanes, k, 0x11), next, 0x96);
    }
    static __m128i foldLane(__m128i lane, __m128i k, __m128i next)
    {
        return _mm_ternarylogic_epi64(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11), next, 0x96);
    }
};

} // namespace

uint32_t UpdateVpclmul512(uint32_t crc, const uint8_t *p, size_t length)
{
    return update<Vpclmul512>(crc, p, length);
}

} // namespace arkelo::crc32_detail
