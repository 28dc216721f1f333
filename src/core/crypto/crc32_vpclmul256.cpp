// Carry-less folding on 256-bit registers (VPCLMULQDQ with AVX2), for CPUs that have it
// without AVX-512: eight registers, 16 lanes of 128 bits, in flight, through the shared
// folding loop.
//
// Built with -mvpclmulqdq -mavx2 on this file only. It includes nothing but the intrinsics
// and our own declarations, so no inline library code compiled for AVX2 can be shared with
// the rest.

#include "crc32_fold_template.h"

namespace arkelo::crc32_detail {
namespace {

struct Vpclmul256 {
    using Register = __m256i;
    static constexpr int LanesPerRegister = 2;
    static constexpr int RegistersInFlight = 8;

    static Register widen(__m128i lane) { return _mm256_zextsi128_si256(lane); }
    static Register broadcast(__m128i lane) { return _mm256_broadcastsi128_si256(lane); }
    template <int I>
    static __m128i lane(Register v)
    {
        if constexpr (I == 0)
            return _mm256_castsi256_si128(v);
        else
            return _mm256_extracti128_si256(v, I);
    }
    static Register load(const uint8_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
    static Register xorRegisters(Register a, Register b) { return _mm256_xor_si256(a, b); }

    static Register fold(Register lanes, Register k, Register next)
    {
        return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(lanes, k, 0x00), _mm256_clmulepi64_epi128(lanes, k, 0x11)), next);
    }
    static __m128i foldLane(__m128i lane, __m128i k, __m128i next)
    {
        return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)), next);
    }
};

} // namespace

uint32_t UpdateVpclmul256(uint32_t crc, const uint8_t *p, size_t length)
{
    return update<Vpclmul256>(crc, p, length);
}

} // namespace arkelo::crc32_detail
