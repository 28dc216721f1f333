// VAES on 256-bit registers (AVX2): two blocks per register, eight registers (16 blocks) in
// flight in the main loop. What remains goes in groups of 4, 2 and 1 registers, and a last
// odd block through the 128-bit instruction.
//
// Built with -mvaes -mavx2 -maes on this file only. It includes nothing but the intrinsics and
// our own declarations, so no inline library code compiled for AVX2 can be shared with the
// rest.

#include "aes_impl.h"

#include <immintrin.h>

namespace arkelo::aes_detail {
namespace {

template <bool Encrypt>
inline __m256i middleRound(__m256i blocks, __m256i key)
{
    if constexpr (Encrypt)
        return _mm256_aesenc_epi128(blocks, key);
    else
        return _mm256_aesdec_epi128(blocks, key);
}

template <bool Encrypt>
inline __m256i lastRound(__m256i blocks, __m256i key)
{
    if constexpr (Encrypt)
        return _mm256_aesenclast_epi128(blocks, key);
    else
        return _mm256_aesdeclast_epi128(blocks, key);
}

template <bool Encrypt, int Rounds, int Count>
inline void cryptRegisters(const __m256i *keys, const uint8_t *in, uint8_t *out)
{
    __m256i b[Count];
#pragma GCC unroll 8
    for (int j = 0; j < Count; ++j)
        b[j] = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 32 * j)), keys[0]);
#pragma GCC unroll 14
    for (int r = 1; r < Rounds; ++r) {
#pragma GCC unroll 8
        for (int j = 0; j < Count; ++j)
            b[j] = middleRound<Encrypt>(b[j], keys[r]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < Count; ++j)
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 32 * j), lastRound<Encrypt>(b[j], keys[Rounds]));
}

template <bool Encrypt, int Rounds>
inline void cryptOneBlock(const __m256i *keys, const uint8_t *in, uint8_t *out)
{
    __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(in)), _mm256_castsi256_si128(keys[0]));
#pragma GCC unroll 14
    for (int r = 1; r < Rounds; ++r) {
        if constexpr (Encrypt)
            b = _mm_aesenc_si128(b, _mm256_castsi256_si128(keys[r]));
        else
            b = _mm_aesdec_si128(b, _mm256_castsi256_si128(keys[r]));
    }
    if constexpr (Encrypt)
        b = _mm_aesenclast_si128(b, _mm256_castsi256_si128(keys[Rounds]));
    else
        b = _mm_aesdeclast_si128(b, _mm256_castsi256_si128(keys[Rounds]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), b);
}

template <bool Encrypt, int Rounds>
void run(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    // Decryption applies the equivalent-inverse schedule from its last round key down.
    __m256i keys[Rounds + 1];
    for (int r = 0; r <= Rounds; ++r)
        keys[r] = _mm256_broadcastsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i *>(schedule.roundKeys[Encrypt ? r : Rounds - r])));

    for (; blocks >= 16; blocks -= 16, in += 256, out += 256)
        cryptRegisters<Encrypt, Rounds, 8>(keys, in, out);
    if (blocks & 8) {
        cryptRegisters<Encrypt, Rounds, 4>(keys, in, out);
        in += 128;
        out += 128;
    }
    if (blocks & 4) {
        cryptRegisters<Encrypt, Rounds, 2>(keys, in, out);
        in += 64;
        out += 64;
    }
    if (blocks & 2) {
        cryptRegisters<Encrypt, Rounds, 1>(keys, in, out);
        in += 32;
        out += 32;
    }
    if (blocks & 1)
        cryptOneBlock<Encrypt, Rounds>(keys, in, out);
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

void EncryptBlocksVaes256(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    if (blocks < WideRegisterMinimumBlocks)
        return EncryptBlocksAesNi(schedule, in, out, blocks);
    dispatch<true>(schedule, in, out, blocks);
}

void DecryptBlocksVaes256(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    if (blocks < WideRegisterMinimumBlocks)
        return DecryptBlocksAesNi(schedule, in, out, blocks);
    dispatch<false>(schedule, in, out, blocks);
}

} // namespace arkelo::aes_detail
