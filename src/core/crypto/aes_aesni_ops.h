#pragma once

// The AES-NI register operations for the shared block loop, one block per 128-bit register.
// Included by the two AES-NI paths only: aes_aesni.cpp (legacy SSE encoding, for CPUs
// without AVX) and aes_aesni_avx.cpp (the same instructions in the VEX encoding). Internal
// linkage, so each path keeps the copy built with its own flags.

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
} // namespace arkelo::aes_detail
