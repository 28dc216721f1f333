// VAES on 512-bit registers, four blocks per register, through the shared block loop. The last
// 1 to 3 blocks go through one masked register, so no call ever falls back to a narrower path.
//
// Built with -mvaes -mavx512f on this file only. It includes nothing but the intrinsics and
// our own declarations, so no inline library code compiled for AVX-512 can be shared with
// the rest.

#include "aes_blocks_template.h"

namespace arkelo::aes_detail {
namespace {

struct Vaes512 {
    using Register = __m512i;
    static constexpr size_t BlocksPerRegister = 4;

    static Register broadcastKey(const uint8_t *key)
    {
        return _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i *>(key)));
    }
    static Register load(const uint8_t *p) { return _mm512_loadu_si512(p); }
    static void store(uint8_t *p, Register v) { _mm512_storeu_si512(p, v); }
    static Register xorRegisters(Register a, Register b) { return _mm512_xor_si512(a, b); }
    static Register encrypt(Register blocks, Register key) { return _mm512_aesenc_epi128(blocks, key); }
    static Register encryptLast(Register blocks, Register key) { return _mm512_aesenclast_epi128(blocks, key); }
    static Register decrypt(Register blocks, Register key) { return _mm512_aesdec_epi128(blocks, key); }
    static Register decryptLast(Register blocks, Register key) { return _mm512_aesdeclast_epi128(blocks, key); }

    // The masked load leaves the other lanes zero and never touches their memory.
    static __mmask8 lanes(size_t blocks) { return static_cast<__mmask8>((1u << (2 * blocks)) - 1); }
    static Register loadPartial(const uint8_t *p, size_t blocks) { return _mm512_maskz_loadu_epi64(lanes(blocks), p); }
    static void storePartial(uint8_t *p, Register v, size_t blocks) { _mm512_mask_storeu_epi64(p, lanes(blocks), v); }
};

} // namespace

void EncryptBlocksVaes512(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cryptBlocks<Vaes512, true>(schedule, in, out, blocks);
}

void DecryptBlocksVaes512(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cryptBlocks<Vaes512, false>(schedule, in, out, blocks);
}

} // namespace arkelo::aes_detail
