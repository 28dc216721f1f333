// AES-NI, one block per 128-bit register, through the shared block loop.
//
// Built with -maes on this file only. It includes nothing but the intrinsics and our own
// declarations, so no inline library code compiled for AES-NI can be shared with the rest.

#include "aes_blocks_template.h"

namespace arkelo::aes_detail {
namespace {

struct AesNi {
    using Register = __m128i;
    static constexpr size_t BlocksPerRegister = 1;

    static Register broadcastKey(const uint8_t *key) { return _mm_load_si128(reinterpret_cast<const __m128i *>(key)); }
    static Register load(const uint8_t *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
    static void store(uint8_t *p, Register v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
    static Register xorRegisters(Register a, Register b) { return _mm_xor_si128(a, b); }
    static Register encrypt(Register blocks, Register key) { return _mm_aesenc_si128(blocks, key); }
    static Register encryptLast(Register blocks, Register key) { return _mm_aesenclast_si128(blocks, key); }
    static Register decrypt(Register blocks, Register key) { return _mm_aesdec_si128(blocks, key); }
    static Register decryptLast(Register blocks, Register key) { return _mm_aesdeclast_si128(blocks, key); }
};

} // namespace

void EncryptBlocksAesNi(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cryptBlocks<AesNi, true>(schedule, in, out, blocks);
}

void DecryptBlocksAesNi(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cryptBlocks<AesNi, false>(schedule, in, out, blocks);
}

} // namespace arkelo::aes_detail
