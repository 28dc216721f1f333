#pragma once

// The one carry-less folding loop of the x86 CRC-32 paths. Each path's file passes its
// register type and instructions in as `Ops` and is compiled with its own instruction-set
// flags, so this body is built once per path. Ops::RegistersInFlight registers (enough to
// cover the multiplier's latency) are folded forward over the data, then into one register,
// then one register's width at a time. That register's 128-bit lanes fold into one, which
// takes 16 bytes at a time; the last 128 bits and any tail shorter than a lane go through
// the table, which also does the final reduction to 32 bits: the register over those bytes
// from zero is exactly their residue.
//
// Include only from a path's own file. Everything here has internal linkage: an inline
// function shared by name would let the linker keep one path's copy for all of them.
//
// Ops provides:
//   Register, LanesPerRegister (128-bit lanes), RegistersInFlight
//   widen (a 128-bit lane into lane 0, the others zero), broadcast (a 128-bit lane into
//   every lane), lane<I>, load, xorRegisters
//   fold(lanes, k, next) on a Register and foldLane(lane, k, next) on one 128-bit lane: each
//   lane moved forward by the distance of multipliers k, plus next

#include "crc32_impl.h"

#include <immintrin.h>

namespace arkelo::crc32_detail {
namespace {

inline __m128i laneMultipliers(FoldMultipliers m)
{
    return _mm_set_epi64x(static_cast<long long>(m.last), static_cast<long long>(m.first));
}

inline __m128i loadLane(const uint8_t *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// `acc`'s lanes from the second on folded into its first.
template <typename Ops, int Lane = 1>
inline __m128i foldLanes(__m128i x, typename Ops::Register acc, __m128i by128)
{
    if constexpr (Lane < Ops::LanesPerRegister)
        return foldLanes<Ops, Lane + 1>(Ops::foldLane(x, by128, Ops::template lane<Lane>(acc)), acc, by128);
    else
        return x;
}

// Bytes per register and per pass of the main loop. Members, not locals of update(): clang 14
// rejects a consteval call on a function template's local constants.
template <typename Ops>
struct Widths {
    static constexpr size_t Register = 16 * Ops::LanesPerRegister;
    static constexpr size_t Stride = Register * Ops::RegistersInFlight;
};

// The path's Update; inputs shorter than its stride go to the next narrower path (the wide
// paths need AVX2, so theirs is the VEX-encoded one).
template <typename Ops>
inline uint32_t update(uint32_t crc, const uint8_t *p, size_t length)
{
    constexpr size_t Bytes = Widths<Ops>::Register;
    constexpr size_t Stride = Widths<Ops>::Stride;
    constexpr int Registers = Ops::RegistersInFlight;
    if (length < Stride)
        return Ops::LanesPerRegister == 1 ? UpdatePortable(crc, p, length) : UpdatePclmulAvx(crc, p, length);

    typename Ops::Register z[Registers];
    for (int i = 0; i < Registers; ++i)
        z[i] = Ops::load(p + Bytes * i);
    // The register so far enters as a XOR over the first four bytes.
    z[0] = Ops::xorRegisters(z[0], Ops::widen(_mm_cvtsi32_si128(static_cast<int>(crc))));
    p += Stride;
    length -= Stride;

    const typename Ops::Register byStride = Ops::broadcast(laneMultipliers(FoldBy(8 * Widths<Ops>::Stride)));
    for (; length >= Stride; p += Stride, length -= Stride) {
#pragma GCC unroll 8
        for (int i = 0; i < Registers; ++i)
            z[i] = Ops::fold(z[i], byStride, Ops::load(p + Bytes * i));
    }

    const typename Ops::Register byRegister = Ops::broadcast(laneMultipliers(FoldBy(8 * Widths<Ops>::Register)));
    typename Ops::Register acc = z[0];
    for (int i = 1; i < Registers; ++i)
        acc = Ops::fold(acc, byRegister, z[i]);
    for (; length >= Bytes; p += Bytes, length -= Bytes)
        acc = Ops::fold(acc, byRegister, Ops::load(p));

    const __m128i by128 = laneMultipliers(FoldBy(128));
    __m128i x = foldLanes<Ops>(Ops::template lane<0>(acc), acc, by128);
    for (; length >= 16; p += 16, length -= 16)
        x = Ops::foldLane(x, by128, loadLane(p));

    alignas(16) uint8_t folded[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(folded), x);
    return UpdatePortable(UpdatePortable(0, folded, 16), p, length);
}

} // namespace
} // namespace arkelo::crc32_detail
