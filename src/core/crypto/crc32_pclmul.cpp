// Carry-less multiplication (PCLMULQDQ) folding in the legacy SSE encoding, for CPUs without
// AVX, through the shared folding loop.
//
// Built with -mpclmul on this file only. It includes nothing but the intrinsics and our own
// declarations, so no inline library code compiled for PCLMULQDQ can be shared with the rest.

#include "crc32_pclmul_ops.h"

namespace arkelo::crc32_detail {

uint32_t UpdatePclmul(uint32_t crc, const uint8_t *p, size_t length)
{
    return update<Pclmul>(crc, p, length);
}

} // namespace arkelo::crc32_detail
