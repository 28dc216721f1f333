// Carry-less folding on 512-bit registers (VPCLMULQDQ with AVX-512): four registers, 16
// lanes of 128 bits, folded 2048 bits forward over the data, then into one register, then
// 64 bytes at a time. Four registers already keep the carry-less multiplier busy; more
// measured no faster. The register's four lanes then fold into one 128-bit lane, and the
// rest goes as in the PCLMULQDQ path: 16 bytes at a time, then the table.
//
// Built with -mvpclmulqdq -mavx512f on this file only. It includes nothing but the
// intrinsics and our own declarations, so no inline library code compiled for AVX-512 can be
// shared with the rest.

#include "crc32_impl.h"

#include <immintrin.h>

namespace arkelo::crc32_detail {
namespace {

inline __m512i multipliers512(FoldMultipliers m)
{
    return _mm512_broadcast_i32x4(_mm_set_epi64x(static_cast<long long>(m.last), static_cast<long long>(m.first)));
}

inline __m512i load512(const uint8_t *p)
{
    return _mm512_loadu_si512(p);
}

inline __m512i fold512(__m512i lanes, __m512i k, __m512i next)
{
    // 0x96: three-way XOR
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(lanes, k, 0x00), _mm512_clmulepi64_epi128(lanes, k, 0x11), next, 0x96);
}

inline __m128i fold128(__m128i lane, __m128i k, __m128i next)
{
    return _mm_ternarylogic_epi64(_mm_clmulepi64_si128(lane, k, 0x00), _mm_clmulepi64_si128(lane, k, 0x11), next, 0x96);
}

} // namespace

uint32_t UpdateVpclmul512(uint32_t crc, const uint8_t *p, size_t length)
{
    constexpr int Lanes = 4;  // registers in flight
    constexpr size_t Stride = 64 * Lanes;
    if (length < Stride)
        return UpdatePclmul(crc, p, length);

    __m512i z[Lanes];
    for (int i = 0; i < Lanes; ++i)
        z[i] = load512(p + 64 * i);
    z[0] = _mm512_xor_si512(z[0], _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(crc))));
    p += Stride;
    length -= Stride;

    const __m512i byStride = multipliers512(FoldBy(8 * Stride));
    for (; length >= Stride; p += Stride, length -= Stride) {
#pragma GCC unroll 4
        for (int i = 0; i < Lanes; ++i)
            z[i] = fold512(z[i], byStride, load512(p + 64 * i));
    }

    const __m512i by512 = multipliers512(FoldBy(512));
    __m512i acc = z[0];
    for (int i = 1; i < Lanes; ++i)
        acc = fold512(acc, by512, z[i]);
    for (; length >= 64; p += 64, length -= 64)
        acc = fold512(acc, by512, load512(p));

    const __m128i by128 = _mm512_castsi512_si128(multipliers512(FoldBy(128)));
    __m128i x = _mm512_castsi512_si128(acc);
    x = fold128(x, by128, _mm512_extracti32x4_epi32(acc, 1));
    x = fold128(x, by128, _mm512_extracti32x4_epi32(acc, 2));
    x = fold128(x, by128, _mm512_extracti32x4_epi32(acc, 3));
    for (; length >= 16; p += 16, length -= 16)
        x = fold128(x, by128, _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));

    alignas(16) uint8_t folded[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(folded), x);
    return UpdatePortable(UpdatePortable(0, folded, 16), p, length);
}

} // namespace arkelo::crc32_detail
