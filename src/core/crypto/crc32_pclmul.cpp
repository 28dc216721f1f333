// Carry-less multiplication (PCLMULQDQ) folding: four 128-bit accumulators are folded 512
// bits forward over the data, then into one, then 16 bytes at a time. The last 128 bits and
// any tail shorter than a lane go through the table, which also does the final reduction
// to 32 bits: the register over those bytes from zero is exactly their residue.
//
// Built with -mpclmul on this file only. It includes nothing but the intrinsics and our own
// declarations, so no inline library code compiled for PCLMULQDQ can be shared with the rest.

#include "crc32_impl.h"

#include <immintrin.h>

namespace arkelo::crc32_detail {
namespace {

inline __m128i multipliers(FoldMultipliers m)
{
    return _mm_set_epi64x(static_cast<long long>(m.last), static_cast<long long>(m.first));
}

inline __m128i load(const uint8_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// `lane` moved forward by the multipliers' distance, plus `next`.
inline __m128i fold(__m128i lane, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)), next);
}

} // namespace

uint32_t UpdatePclmul(uint32_t crc, const uint8_t *p, size_t length)
{
    if (length < 64)
        return UpdatePortable(crc, p, length);

    // The register so far enters as a XOR over the first four bytes.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    length -= 64;

    const __m128i by512 = multipliers(FoldBy(512));
    for (; length >= 64; p += 64, length -= 64) {
        x0 = fold(x0, by512, load(p));
        x1 = fold(x1, by512, load(p + 16));
        x2 = fold(x2, by512, load(p + 32));
        x3 = fold(x3, by512, load(p + 48));
    }

    const __m128i by128 = multipliers(FoldBy(128));
    __m128i x = fold(fold(fold(x0, by128, x1), by128, x2), by128, x3);
    for (; length >= 16; p += 16, length -= 16)
        x = fold(x, by128, load(p));

    alignas(16) uint8_t folded[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(folded), x);
    return UpdatePortable(UpdatePortable(0, folded, 16), p, length);
}

} // namespace arkelo::crc32_detail
