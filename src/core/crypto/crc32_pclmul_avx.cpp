// PCLMULQDQ folding in the VEX encoding, for CPUs with AVX but without VPCLMULQDQ: immune to
// upper register halves left dirty by wide code elsewhere in the process, which halve the
// legacy SSE path's speed (see aes_aesni_avx.cpp).
//
// Built with -mpclmul -mavx on this file only, like crc32_pclmul.cpp.

#include "crc32_pclmul_ops.h"

namespace arkelo::crc32_detail {

uint32_t UpdatePclmulAvx(uint32_t crc, const uint8_t *p, size_t length)
{
    return update<Pclmul>(crc, p, length);
}

} // namespace arkelo::crc32_detail
