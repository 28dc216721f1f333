/*
 * Queries CPUID once and caches the answer for the process. Wide-register features are reported
 * only if the operating system also saves those registers; on other architectures every flag stays
 * false.
 */
#include "cpufeatures.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace arkelo::cpu {
namespace {

Features detect()
{
    Features f;
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return f;
    f.aesni = c & (1u << 25);
    f.pclmul = c & (1u << 1);
    const bool osxsave = c & (1u << 27);
    const bool avx = c & (1u << 28);
    unsigned long long xcr0 = 0;
    // XGETBV raises an invalid-opcode fault unless OSXSAVE is set.
    if (osxsave) {
        unsigned lo, hi;
        __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        xcr0 = (static_cast<unsigned long long>(hi) << 32) | lo;
    }
    // Bits 1 and 2 cover XMM and YMM state; the ZMM mask 0xE6 adds bits 5 to 7.
    const bool ymmState = (xcr0 & 0x6) == 0x6;
    f.avx = avx && ymmState;
    const bool zmmState = (xcr0 & 0xE6) == 0xE6;
    if (__get_cpuid_max(0, nullptr) >= 7) {
        __cpuid_count(7, 0, a, b, c, d);
        f.avx2 = avx && ymmState && (b & (1u << 5));
        f.avx512 = zmmState && (b & (1u << 16)) && (b & (1u << 30)) && (b & (1u << 31));
        f.vaes = f.avx2 && (c & (1u << 9));
        f.vpclmul = f.avx2 && (c & (1u << 10));
    }
#endif
    return f;
}

} // namespace

const Features &features()
{
    // Initialisation of a local static is thread-safe, so concurrent first calls run detect()
    // once.
    static const Features detected = detect();
    return detected;
}

} // namespace arkelo::cpu
