// AES-NI, one block per 128-bit register. ECB has no chaining, so eight independent blocks
// go through each round together and hide the latency of aesenc/aesdec; the remaining
// 0 to 7 blocks take groups of 4, 2 and 1.
//
// Built with -maes on this file only. It includes nothing but the intrinsics and our own
// declarations, so no inline library code compiled for AES-NI can be shared with the rest.

#include "aes_impl.h"

#include <immintrin.h>

namespace arkelo::aes_detail {
namespace {

template <bool Encrypt>
inline __m128i middleRound(__m128i block, __m128i key)
{
    if constexpr (Encrypt)
        return _mm_aesenc_si128(block, key);
    else
        return _mm_aesdec_si128(block, key);
}

template <bool Encrypt>
inline __m128i lastRound(__m128i block, __m128i key)
{
    if constexpr (Encrypt)
        return _mm_aesenclast_si128(block, key);
    else
        return _mm_aesdeclast_si128(block, key);
}

// `keys` in the order they are applied.
template <bool Encrypt, int Rounds, int Count>
inline void cryptGroup(const __m128i *keys, const uint8_t *in, uint8_t *out)
{
    __m128i b[Count];
#pragma GCC unroll 8
    for (int j = 0; j < Count; ++j)
        b[j] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 16 * j)), keys[0]);
#pragma GCC unroll 14
    for (int r = 1; r < Rounds; ++r) {
#pragma GCC unroll 8
        for (int j = 0; j < Count; ++j)
            b[j] = middleRound<Encrypt>(b[j], keys[r]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < Count; ++j)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16 * j), lastRound<Encrypt>(b[j], keys[Rounds]));
}

template <bool Encrypt, int Rounds>
void run(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    // Decryption applies the equivalent-inverse schedule from its last round key down.
    __m128i keys[Rounds + 1];
    for (int r = 0; r <= Rounds; ++r)
        keys[r] = _mm_load_si128(reinterpret_cast<const __m128i *>(schedule.roundKeys[Encrypt ? r : Rounds - r]));

    for (; blocks >= 8; blocks -= 8, in += 128, out += 128)
        cryptGroup<Encrypt, Rounds, 8>(keys, in, out);
    if (blocks & 4) {
        cryptGroup<Encrypt, Rounds, 4>(keys, in, out);
        in += 64;
        out += 64;
    }
    if (blocks & 2) {
        cryptGroup<Encrypt, Rounds, 2>(keys, in, out);
        in += 32;
        out += 32;
    }
    if (blocks & 1)
        cryptGroup<Encrypt, Rounds, 1>(keys, in, out);
}

template <bool Encrypt>
void dispatch(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    switch (schedule.rounds) {
    case 10: return run<Encrypt, 10>(schedule, in, out, blocks);
    case 12: return run<Encrypt, 12>(schedule, in, out, blocks);
    default: return run<Encrypt, 14>(schedule, in, out, blocks);
    }
}

} // namespace

void EncryptBlocksAesNi(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    dispatch<true>(schedule, in, out, blocks);
}

void DecryptBlocksAesNi(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    dispatch<false>(schedule, in, out, blocks);
}

} // namespace arkelo::aes_detail
