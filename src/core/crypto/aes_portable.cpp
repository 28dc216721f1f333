// Table-driven cipher: one 256-word table per direction, applied with byte rotations, and
// the S-box (or its inverse) for the last round. Always built and always tested; the
// hardware paths must match it byte for byte.

#include "aes_impl.h"
#include "aes_tables.h"

#include <bit>
#include <cstring>

namespace arkelo::aes_detail {
namespace {

// Reads a big-endian column whatever the host's byte order, as the tables expect: bytes 01 02 03
// 04 give 0x01020304.
inline uint32_t load(const uint8_t *p)
{
    return word(p[0], p[1], p[2], p[3]);
}

inline void store(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// One table serves all four rows, because the MixColumns matrix is circulant: Te[x] holds (2s, s,
// s, 3s) for row 0, and rotating it right by 8 gives (3s, 2s, s, s), the contribution of row 1.
// The arguments index 256-entry tables unmasked, so callers must pass single bytes.
inline uint32_t te(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return Te[a] ^ std::rotr(Te[b], 8) ^ std::rotr(Te[c], 16) ^ std::rotr(Te[d], 24);
}

inline uint32_t td(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    return Td[a] ^ std::rotr(Td[b], 8) ^ std::rotr(Td[c], 16) ^ std::rotr(Td[d], 24);
}

// The whole block is read into s0 to s3 before anything is stored, so `in` and `out` may be the
// same block. ShiftRows has no step of its own: it lies in the choice of columns, where row n of
// output column c comes from column c + n, modulo 4.
template <int Rounds>
void encryptBlock(const TAESExpandedKey &k, const uint8_t *in, uint8_t *out)
{
    uint32_t s0 = load(in) ^ load(k.roundKeys[0]);
    uint32_t s1 = load(in + 4) ^ load(k.roundKeys[0] + 4);
    uint32_t s2 = load(in + 8) ^ load(k.roundKeys[0] + 8);
    uint32_t s3 = load(in + 12) ^ load(k.roundKeys[0] + 12);
    for (int r = 1; r < Rounds; ++r) {
        const uint8_t *rk = k.roundKeys[r];
        const uint32_t t0 = te(s0 >> 24, (s1 >> 16) & 255, (s2 >> 8) & 255, s3 & 255) ^ load(rk);
        const uint32_t t1 = te(s1 >> 24, (s2 >> 16) & 255, (s3 >> 8) & 255, s0 & 255) ^ load(rk + 4);
        const uint32_t t2 = te(s2 >> 24, (s3 >> 16) & 255, (s0 >> 8) & 255, s1 & 255) ^ load(rk + 8);
        const uint32_t t3 = te(s3 >> 24, (s0 >> 16) & 255, (s1 >> 8) & 255, s2 & 255) ^ load(rk + 12);
        // Each new column needs bytes of all four old ones, so the state is replaced only once t0
        // to t3 are complete.
        s0 = t0; s1 = t1; s2 = t2; s3 = t3;
    }
    const uint8_t *rk = k.roundKeys[Rounds];
    // The last round has no MixColumns, so it uses the plain S-box instead of Te.
    auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return word(Sbox[a >> 24], Sbox[(b >> 16) & 255], Sbox[(c >> 8) & 255], Sbox[d & 255]);
    };
    store(out, last(s0, s1, s2, s3) ^ load(rk));
    store(out + 4, last(s1, s2, s3, s0) ^ load(rk + 4));
    store(out + 8, last(s2, s3, s0, s1) ^ load(rk + 8));
    store(out + 12, last(s3, s0, s1, s2) ^ load(rk + 12));
}

// Expects the equivalent-inverse schedule: td applies InvMixColumns before the round key is XORed
// in, so the middle round keys must already have been through InvMixColumns. An encryption
// schedule would give wrong plaintext. Rows shift the other way here, row n of column c coming
// from column c - n, modulo 4.
template <int Rounds>
void decryptBlock(const TAESExpandedKey &k, const uint8_t *in, uint8_t *out)
{
    uint32_t s0 = load(in) ^ load(k.roundKeys[Rounds]);
    uint32_t s1 = load(in + 4) ^ load(k.roundKeys[Rounds] + 4);
    uint32_t s2 = load(in + 8) ^ load(k.roundKeys[Rounds] + 8);
    uint32_t s3 = load(in + 12) ^ load(k.roundKeys[Rounds] + 12);
    // Keys run downwards: with 10 rounds, key 10 is applied first, then 9 to 1 here, and key 0
    // last.
    for (int r = Rounds - 1; r > 0; --r) {
        const uint8_t *rk = k.roundKeys[r];
        const uint32_t t0 = td(s0 >> 24, (s3 >> 16) & 255, (s2 >> 8) & 255, s1 & 255) ^ load(rk);
        const uint32_t t1 = td(s1 >> 24, (s0 >> 16) & 255, (s3 >> 8) & 255, s2 & 255) ^ load(rk + 4);
        const uint32_t t2 = td(s2 >> 24, (s1 >> 16) & 255, (s0 >> 8) & 255, s3 & 255) ^ load(rk + 8);
        const uint32_t t3 = td(s3 >> 24, (s2 >> 16) & 255, (s1 >> 8) & 255, s0 & 255) ^ load(rk + 12);
        s0 = t0; s1 = t1; s2 = t2; s3 = t3;
    }
    const uint8_t *rk = k.roundKeys[0];
    auto last = [](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        return word(InvSbox[a >> 24], InvSbox[(b >> 16) & 255], InvSbox[(c >> 8) & 255], InvSbox[d & 255]);
    };
    store(out, last(s0, s3, s2, s1) ^ load(rk));
    store(out + 4, last(s1, s0, s3, s2) ^ load(rk + 4));
    store(out + 8, last(s2, s1, s0, s3) ^ load(rk + 8));
    store(out + 12, last(s3, s2, s1, s0) ^ load(rk + 12));
}

template <int Rounds, bool Encrypt>
void run(const TAESExpandedKey &k, const uint8_t *in, uint8_t *out, size_t blocks)
{
    for (size_t i = 0; i < blocks; ++i, in += 16, out += 16) {
        if constexpr (Encrypt)
            encryptBlock<Rounds>(k, in, out);
        else
            decryptBlock<Rounds>(k, in, out);
    }
}

} // namespace

void EncryptBlocksPortable(const TAESExpandedKey &k, const uint8_t *in, uint8_t *out, size_t blocks)
{
    // Turns the run-time round count into a template argument, so the round loop has a constant
    // bound; any count other than 10 or 12 is run as 14.
    switch (k.rounds) {
    case 10: return run<10, true>(k, in, out, blocks);
    case 12: return run<12, true>(k, in, out, blocks);
    default: return run<14, true>(k, in, out, blocks);
    }
}

void DecryptBlocksPortable(const TAESExpandedKey &k, const uint8_t *in, uint8_t *out, size_t blocks)
{
    switch (k.rounds) {
    case 10: return run<10, false>(k, in, out, blocks);
    case 12: return run<12, false>(k, in, out, blocks);
    default: return run<14, false>(k, in, out, blocks);
    }
}

} // namespace arkelo::aes_detail
