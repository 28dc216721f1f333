// VAES on 256-bit registers (AVX2), two blocks per register, through the shared block loop.
// A last odd block goes alone in the low half of a register.
//
// Built with -mvaes -mavx2 -maes on this file only. It includes nothing but the intrinsics and
// our own declarations, so no inline library code compiled for AVX2 can be shared with the
// rest.

#include "aes_blocks_template.h"

namespace arkelo::aes_detail {
namespace {

struct Vaes256 {
    using Register = __m256i;
    static constexpr size_t BlocksPerRegister = 2;

    static Register broadcastKey(const uint8_t *key)
    {
        return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(key)));
    }
    static Register load(const uint8_t *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
    static void store(uint8_t *p, Register v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }
    static Register xorRegisters(Register a, Register b) { return _mm256_xor_si256(a, b); }
    static Register encrypt(Register blocks, Register key) { return _mm256_aesenc_epi128(blocks, key); }
    static Register encryptLast(Register blocks, Register key) { return _mm256_aesenclast_epi128(blocks, key); }
    static Register decrypt(Register blocks, Register key) { return _mm256_aesdec_epi128(blocks, key); }
    static Register decryptLast(Register blocks, Register key) { return _mm256_aesdeclast_epi128(blocks, key); }

    // The only partial register holds one block.
    static Register loadPartial(const uint8_t *p, size_t)
    {
        return _mm256_zextsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
    }
    static void storePartial(uint8_t *p, Register v, size_t)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm256_castsi256_si128(v));
    }
};

} // namespace

void EncryptBlocksVaes256(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cryptBlocks<Vaes256, true>(schedule, in, out, blocks);
}

void DecryptBlocksVaes256(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cryptBlocks<Vaes256, false>(schedule, in, out, blocks);
}

} // namespace arkelo::aes_detail
