#pragma once

// The one ECB block loop of the x86 AES paths. Each path's file passes its register type and
// instructions in as `Ops` and is compiled with its own instruction-set flags, so this body is
// built once per path. ECB has no chaining: eight registers go through each round together and
// hide the latency of the round instruction; the remaining registers take groups of 4, 2 and
// 1, and blocks left over that do not fill a register go through Ops::loadPartial.
//
// Include only from a path's own file. Everything here has internal linkage: an inline
// function shared by name would let the linker keep one path's copy for all of them.
//
// Ops provides:
//   Register, BlocksPerRegister (1 for 128-bit registers)
//   broadcastKey(16-byte aligned round key), load, store, xorRegisters,
//   encrypt, encryptLast, decrypt, decryptLast (one round on every block of a register)
//   and, when BlocksPerRegister > 1: loadPartial, storePartial for 1 to BlocksPerRegister - 1
//   blocks, touching no memory beyond them

#include "aes_impl.h"

#include <immintrin.h>

namespace arkelo::aes_detail {
namespace {

template <typename Ops, bool Encrypt>
inline typename Ops::Register middleRound(typename Ops::Register blocks, typename Ops::Register key)
{
    if constexpr (Encrypt)
        return Ops::encrypt(blocks, key);
    else
        return Ops::decrypt(blocks, key);
}

template <typename Ops, bool Encrypt>
inline typename Ops::Register lastRound(typename Ops::Register blocks, typename Ops::Register key)
{
    if constexpr (Encrypt)
        return Ops::encryptLast(blocks, key);
    else
        return Ops::decryptLast(blocks, key);
}

// `keys` in the order they are applied.
template <typename Ops, bool Encrypt, int Rounds, int Count>
inline void cryptRegisters(const typename Ops::Register *keys, const uint8_t *in, uint8_t *out)
{
    constexpr size_t Bytes = 16 * Ops::BlocksPerRegister;
    typename Ops::Register b[Count];
#pragma GCC unroll 8
    for (int j = 0; j < Count; ++j)
        b[j] = Ops::xorRegisters(Ops::load(in + Bytes * j), keys[0]);
#pragma GCC unroll 14
    for (int r = 1; r < Rounds; ++r) {
#pragma GCC unroll 8
        for (int j = 0; j < Count; ++j)
            b[j] = middleRound<Ops, Encrypt>(b[j], keys[r]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < Count; ++j)
        Ops::store(out + Bytes * j, lastRound<Ops, Encrypt>(b[j], keys[Rounds]));
}

template <typename Ops, bool Encrypt, int Rounds>
inline void cryptPartial(const typename Ops::Register *keys, const uint8_t *in, uint8_t *out, size_t blocks)
{
    typename Ops::Register b = Ops::xorRegisters(Ops::loadPartial(in, blocks), keys[0]);
#pragma GCC unroll 14
    for (int r = 1; r < Rounds; ++r)
        b = middleRound<Ops, Encrypt>(b, keys[r]);
    Ops::storePartial(out, lastRound<Ops, Encrypt>(b, keys[Rounds]), blocks);
}

template <typename Ops, bool Encrypt, int Rounds>
void run(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    constexpr size_t PerRegister = Ops::BlocksPerRegister;
    constexpr size_t Bytes = 16 * PerRegister;

    // Decryption applies the equivalent-inverse schedule from its last round key down.
    typename Ops::Register keys[Rounds + 1];
    for (int r = 0; r <= Rounds; ++r)
        keys[r] = Ops::broadcastKey(schedule.roundKeys[Encrypt ? r : Rounds - r]);

    for (; blocks >= 8 * PerRegister; blocks -= 8 * PerRegister, in += 8 * Bytes, out += 8 * Bytes)
        cryptRegisters<Ops, Encrypt, Rounds, 8>(keys, in, out);
    if (blocks & (4 * PerRegister)) {
        cryptRegisters<Ops, Encrypt, Rounds, 4>(keys, in, out);
        in += 4 * Bytes;
        out += 4 * Bytes;
    }
    if (blocks & (2 * PerRegister)) {
        cryptRegisters<Ops, Encrypt, Rounds, 2>(keys, in, out);
        in += 2 * Bytes;
        out += 2 * Bytes;
    }
    if (blocks & PerRegister) {
        cryptRegisters<Ops, Encrypt, Rounds, 1>(keys, in, out);
        in += Bytes;
        out += Bytes;
    }
    if constexpr (PerRegister > 1) {
        if (const size_t rest = blocks & (PerRegister - 1))
            cryptPartial<Ops, Encrypt, Rounds>(keys, in, out, rest);
    }
}

// The path's EncryptBlocks / DecryptBlocks.
template <typename Ops, bool Encrypt>
void cryptBlocks(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    static_assert((Ops::BlocksPerRegister & (Ops::BlocksPerRegister - 1)) == 0);
    if constexpr (Ops::BlocksPerRegister > 1) {
        if (blocks < WideRegisterMinimumBlocks)
            return Encrypt ? EncryptBlocksAesNiAvx(schedule, in, out, blocks) : DecryptBlocksAesNiAvx(schedule, in, out, blocks);
    }
    switch (schedule.rounds) {
    case 10: return run<Ops, Encrypt, 10>(schedule, in, out, blocks);
    case 12: return run<Ops, Encrypt, 12>(schedule, in, out, blocks);
    default: return run<Ops, Encrypt, 14>(schedule, in, out, blocks);
    }
}

} // namespace
} // namespace arkelo::aes_detail
