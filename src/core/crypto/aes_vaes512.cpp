// VAES on 512-bit registers: four blocks per register, eight registers (32 blocks) in flight
// in the main loop. What remains goes in groups of 4, 2 and 1 registers, and the last 1 to 3
// blocks through one masked register, so no call ever falls back to a narrower path.
//
// Built with -mvaes -mavx512f on this file only. It includes nothing but the intrinsics and
// our own declarations, so no inline library code compiled for AVX-512 can be shared with
// the rest.

#include "aes_impl.h"

#include <immintrin.h>

namespace arkelo::aes_detail {
namespace {

template <bool Encrypt>
inline __m512i middleRound(__m512i blocks, __m512i key)
{
    if constexpr (Encrypt)
        return _mm512_aesenc_epi128(blocks, key);
    else
        return _mm512_aesdec_epi128(blocks, key);
}

template <bool Encrypt>
inline __m512i lastRound(__m512i blocks, __m512i key)
{
    if constexpr (Encrypt)
        return _mm512_aesenclast_epi128(blocks, key);
    else
        return _mm512_aesdeclast_epi128(blocks, key);
}

template <bool Encrypt, int Rounds, int Count>
inline void cryptRegisters(const __m512i *keys, const uint8_t *in, uint8_t *out)
{
    __m512i b[Count];
#pragma GCC unroll 8
    for (int j = 0; j < Count; ++j)
        b[j] = _mm512_xor_si512(_mm512_loadu_si512(in + 64 * j), keys[0]);
#pragma GCC unroll 14
    for (int r = 1; r < Rounds; ++r) {
#pragma GCC unroll 8
        for (int j = 0; j < Count; ++j)
            b[j] = middleRound<Encrypt>(b[j], keys[r]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < Count; ++j)
        _mm512_storeu_si512(out + 64 * j, lastRound<Encrypt>(b[j], keys[Rounds]));
}

// 1 to 3 blocks; the masked load leaves the other lanes zero and never touches their memory.
template <bool Encrypt, int Rounds>
inline void cryptPartial(const __m512i *keys, const uint8_t *in, uint8_t *out, size_t blocks)
{
    const __mmask8 lanes = static_cast<__mmask8>((1u << (2 * blocks)) - 1);
    __m512i b = _mm512_xor_si512(_mm512_maskz_loadu_epi64(lanes, in), keys[0]);
#pragma GCC unroll 14
    for (int r = 1; r < Rounds; ++r)
        b = middleRound<Encrypt>(b, keys[r]);
    _mm512_mask_storeu_epi64(out, lanes, lastRound<Encrypt>(b, keys[Rounds]));
}

template <bool Encrypt, int Rounds>
void run(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    // Decryption applies the equivalent-inverse schedule from its last round key down.
    __m512i keys[Rounds + 1];
    for (int r = 0; r <= Rounds; ++r)
        keys[r] = _mm512_broadcast_i32x4(
            _mm_load_si128(reinterpret_cast<const __m128i *>(schedule.roundKeys[Encrypt ? r : Rounds - r])));

    for (; blocks >= 32; blocks -= 32, in += 512, out += 512)
        cryptRegisters<Encrypt, Rounds, 8>(keys, in, out);
    if (blocks & 16) {
        cryptRegisters<Encrypt, Rounds, 4>(keys, in, out);
        in += 256;
        out += 256;
    }
    if (blocks & 8) {
        cryptRegisters<Encrypt, Rounds, 2>(keys, in, out);
        in += 128;
        out += 128;
    }
    if (blocks & 4) {
        cryptRegisters<Encrypt, Rounds, 1>(keys, in, out);
        in += 64;
        out += 64;
    }
    if (blocks & 3)
        cryptPartial<Encrypt, Rounds>(keys, in, out, blocks & 3);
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

void EncryptBlocksVaes512(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    if (blocks < WideRegisterMinimumBlocks)
        return EncryptBlocksAesNi(schedule, in, out, blocks);
    dispatch<true>(schedule, in, out, blocks);
}

void DecryptBlocksVaes512(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    if (blocks < WideRegisterMinimumBlocks)
        return DecryptBlocksAesNi(schedule, in, out, blocks);
    dispatch<false>(schedule, in, out, blocks);
}

} // namespace arkelo::aes_detail
