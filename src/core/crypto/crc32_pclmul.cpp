// Carry-less multiplication (PCLMULQDQ) folding: eight 128-bit accumulators (enough to
// cover the multiplier's latency) are folded 1024 bits forward over the data, then into
// one, then 16 bytes at a time. The last 128 bits and any tail shorter than a lane go
// through the table, which also does the final reduction to 32 bits: the register over
// those bytes from zero is exactly their residue.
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
    constexpr int Lanes = 8;  // registers in flight
    constexpr size_t Stride = 16 * Lanes;
    if (length < Stride)
        return UpdatePortable(crc, p, length);

    __m128i x[Lanes];
    for (int i = 0; i < Lanes; ++i)
        x[i] = load(p + 16 * i);
    // The register so far enters as a XOR over the first four bytes.
    x[0] = _mm_xor_si128(x[0], _mm_cvtsi32_si128(static_cast<int>(crc)));
    p += Stride;
    length -= Stride;

    const __m128i byStride = multipliers(FoldBy(8 * Stride));
    for (; length >= Stride; p += Stride, length -= Stride) {
#pragma GCC unroll 8
        for (int i = 0; i < Lanes; ++i)
            x[i] = fold(x[i], byStride, load(p + 16 * i));
    }

    const __m128i by128 = multipliers(FoldBy(128));
    __m128i acc = x[0];
    for (int i = 1; i < Lanes; ++i)
        acc = fold(acc, by128, x[i]);
    for (; length >= 16; p += 16, length -= 16)
        acc = fold(acc, by128, load(p));

    alignas(16) uint8_t folded[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(folded), acc);
    return UpdatePortable(UpdatePortable(0, folded, 16), p, length);
}

} // namespace arkelo::crc32_detail
