#pragma once

// The block-layer implementations behind AES.h; each lives in its own file so that special
// instruction-set flags stay on that file.

#include "AES.h"

namespace arkelo::aes_detail {

using BlockFunction = void (*)(const TAESExpandedKey &, const uint8_t *, uint8_t *, size_t);

struct AesImplementation {
    const char *name;
    bool (*supported)();
    BlockFunction encrypt;
    BlockFunction decrypt;
    // Vector AES ciphers faster on one core than any disk or page cache delivers; the
    // others are worth spreading over the cores for long runs (CipherOnCores.h).
    bool outrunsDisks;
};

void EncryptBlocksPortable(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks);
void DecryptBlocksPortable(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks);

// x86 paths, built only for x86 targets; callers check the CPU features first.
// The wide-register paths hand inputs shorter than this to AES-NI: node names and pictures
// are a few blocks, and waking the wide units for them costs more than it saves.
inline constexpr size_t WideRegisterMinimumBlocks = 8;
void EncryptBlocksAesNi(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks);
void DecryptBlocksAesNi(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks);
void EncryptBlocksAesNiAvx(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks);
void DecryptBlocksAesNiAvx(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks);
void EncryptBlocksVaes256(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks);
void DecryptBlocksVaes256(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks);
void EncryptBlocksVaes512(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks);
void DecryptBlocksVaes512(const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks);

// The implementation in use; chosen on first call.
const AesImplementation &ActiveAes();

} // namespace arkelo::aes_detail
