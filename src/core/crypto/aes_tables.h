#pragma once

// Constant tables of the portable cipher, built at compile time from the field arithmetic.
// Words are big-endian column words: byte 0 of a column is the most significant byte.

#include <array>
#include <cstdint>

namespace arkelo::aes_detail {

constexpr uint8_t xtime(uint8_t x)
{
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

constexpr uint8_t gmul(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

// Multiplicative inverses in GF(2^8), 0 for 0. Every non-zero x is a power 3^k of the
// generator 3, and its inverse is 3^(255 - k); walking the powers once keeps this within
// any compiler's constant-evaluation budget.
constexpr std::array<uint8_t, 256> makeInverses()
{
    std::array<uint8_t, 256> power{};
    std::array<uint8_t, 256> exponent{};
    uint8_t p = 1;
    for (int k = 0; k < 255; ++k) {
        power[k] = p;
        exponent[p] = static_cast<uint8_t>(k);
        p = static_cast<uint8_t>(p ^ xtime(p));
    }
    std::array<uint8_t, 256> inverse{};
    for (int x = 1; x < 256; ++x)
        inverse[x] = power[(255 - exponent[x]) % 255];
    return inverse;
}

constexpr std::array<uint8_t, 256> makeSbox()
{
    const std::array<uint8_t, 256> inverses = makeInverses();
    std::array<uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x) {
        uint8_t s = inverses[x];
        uint8_t r = inverses[x];
        for (int i = 0; i < 4; ++i) {
            r = static_cast<uint8_t>((r << 1) | (r >> 7));
            s ^= r;
        }
        box[x] = static_cast<uint8_t>(s ^ 0x63);
    }
    return box;
}

inline constexpr std::array<uint8_t, 256> Sbox = makeSbox();

constexpr std::array<uint8_t, 256> makeInverseSbox()
{
    std::array<uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x)
        box[Sbox[x]] = static_cast<uint8_t>(x);
    return box;
}

inline constexpr std::array<uint8_t, 256> InvSbox = makeInverseSbox();

constexpr uint32_t word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return (uint32_t(b0) << 24) | (uint32_t(b1) << 16) | (uint32_t(b2) << 8) | b3;
}

// Encryption table: SubBytes and MixColumns of one byte in column position 0.
inline constexpr std::array<uint32_t, 256> Te = [] {
    std::array<uint32_t, 256> t{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = Sbox[x];
        t[x] = word(gmul(s, 2), s, s, gmul(s, 3));
    }
    return t;
}();

// Decryption table: InvSubBytes and InvMixColumns of one byte in column position 0.
inline constexpr std::array<uint32_t, 256> Td = [] {
    std::array<uint32_t, 256> t{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = InvSbox[x];
        t[x] = word(gmul(s, 14), gmul(s, 9), gmul(s, 13), gmul(s, 11));
    }
    return t;
}();

} // namespace arkelo::aes_detail
