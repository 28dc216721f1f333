// AES-NI in the legacy SSE encoding, for CPUs without AVX, through the shared block loop.
//
// Built with -maes on this file only. It includes nothing but the intrinsics and our own
// declarations, so no inline library code compiled for AES-NI can be shared with the rest.

#include "aes_aesni_ops.h"

namespace arkelo::aes_detail {

void EncryptBlocksAesNi(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cryptBlocks<AesNi, true>(schedule, in, out, blocks);
}

void DecryptBlocksAesNi(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cryptBlocks<AesNi, false>(schedule, in, out, blocks);
}

} // namespace arkelo::aes_detail
