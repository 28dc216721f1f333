#pragma once

// What the CPU (and the operating system, for wide registers) lets us use. Read once.

namespace arkelo::cpu {

struct Features {
    bool aesni = false;
    bool pclmul = false;
    bool avx = false;  // with the OS saving YMM state
    bool avx2 = false;
    bool avx512 = false;  // F, VL and BW, with the OS saving ZMM state
    bool vaes = false;
    bool vpclmul = false;
};

const Features &features();

} // namespace arkelo::cpu
