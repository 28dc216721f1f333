// Carry-less folding on 256-bit registers (VPCLMULQDQ with AVX2), for CPUs that have it
// without AVX-512: eight registers, 16 lanes of 128 bits, folded 2048 bits forward over the
// data, then into one register, then 32 bytes at a time. The register's two lanes then fold
// into one, and the rest goes as in the PCLMULQDQ path: 16 bytes at a time, then the table.
//
// Built with -mvpclmulqdq -mavx2 on this file only. It includes nothing but the intrinsics
// and our own declarations, so no inline library code compiled for AVX2 can be shared with
// the rest.

#include "crc32_impl.h"

#include <immintrin.h>

namespace arkelo::crc32_detail {
namespace {

inline __m256i multipliers256(FoldMultipliers m)
{
    return _mm256_broadcastsi128_si256(_mm_set_epi64x(static_cast<long long>(m.last), static_cast<long long>(m.first)));
}

inline __m256i load256(const uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

inline __m256i fold256(__m256i lanes, __m256i k, __m256i next)
{
    return _mm256_xor_si256(_mm256_xor_si256(_mm256_clmulepi64_epi128(lanes, k, 0x00), _mm256_clmulepi64_epi128(lanes, k, 0x11)), next);
}

inline __m128i fold128(__m128i lane, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11)), next);
}

} // namespace

uint32_t UpdateVpclmul256(uint32_t crc, const uint8_t *p, size_t length)
{
    constexpr int Lanes = 8;  // registers in flight
    constexpr size_t Stride = 32 * Lanes;
    if (length < Stride)
        return UpdatePclmul(crc, p, length);

    __m256i z[Lanes];
    for (int i = 0; i < Lanes; ++i)
        z[i] = load256(p + 32 * i);
    z[0] = _mm256_xor_si256(z[0], _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(crc))));
    p += Stride;
    length -= Stride;

    const __m256i byStride = multipliers256(FoldBy(8 * Stride));
    for (; length >= Stride; p += Stride, length -= Stride) {
#pragma GCC unroll 8
        for (int i = 0; i < Lanes; ++i)
            z[i] = fold256(z[i], byStride, load256(p + 32 * i));
    }

    const __m256i by256 = multipliers256(FoldBy(256));
    __m256i acc = z[0];
    for (int i = 1; i < Lanes; ++i)
        acc = fold256(acc, by256, z[i]);
    for (; length >= 32; p += 32, length -= 32)
        acc = fold256(acc, by256, load256(p));

    const __m128i by128 = _mm256_castsi256_si128(multipliers256(FoldBy(128)));
    __m128i x = fold128(_mm256_castsi256_si128(acc), by128, _mm256_extracti128_si256(acc, 1));
    for (; length >= 16; p += 16, length -= 16)
        x = fold128(x, by128, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));

    alignas(16) uint8_t folded[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(folded), x);
    return UpdatePortable(UpdatePortable(0, folded, 16), p, length);
}

} // namespace arkelo::crc32_detail
