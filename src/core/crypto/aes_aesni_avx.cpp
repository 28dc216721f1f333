// AES-NI in the VEX encoding, for CPUs with AVX but without vector AES. Legacy SSE code that
// runs while wide code elsewhere in the process has left the upper register halves dirty
// waits on them at every instruction (half speed, measured); VEX code never does, and its
// three-operand forms save the register copies besides.
//
// Built with -maes -mavx on this file only, like aes_aesni.cpp.

#include "aes_aesni_ops.h"

namespace arkelo::aes_detail {

void EncryptBlocksAesNiAvx(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cryptBlocks<AesNi, true>(schedule, in, out, blocks);
}

void DecryptBlocksAesNiAvx(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cryptBlocks<AesNi, false>(schedule, in, out, blocks);
}

} // namespace arkelo::aes_detail
