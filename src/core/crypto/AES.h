#pragma once

// AES (FIPS-197) in ECB mode over streams and buffers, and the length-prefixed sized blob.
//
// Two layers per direction: the stream operations take a raw key of 16, 24 or 32 bytes and
// build the schedule on the stack; the block layer takes a ready schedule and works on
// buffers. The block layer dispatches at run time to the fastest implementation the CPU
// supports (see CpuPaths.h); every implementation gives identical bytes.

#include "SecureWipe.h"
#include "core/file/Stream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace arkelo {

class EAESError : public std::runtime_error {
public:
    EAESError() : std::runtime_error("Invalid buffer size for decryption") {}
};

inline constexpr int AesBlockSize = 16;

using TAESKey128 = std::array<uint8_t, 16>;
using TAESKey192 = std::array<uint8_t, 24>;
using TAESKey256 = std::array<uint8_t, 32>;

// Round keys as bytes, round 0 first: 11, 13 or 15 of them for 10, 12 or 14 rounds.
// The decryption schedule is that of the equivalent inverse cipher: the encryption round
// keys with InvMixColumns applied to all but the first and the last, kept in the same order.
// Every schedule, copies and temporaries included, is wiped when it is destroyed.
struct TAESExpandedKey {
    alignas(64) uint8_t roundKeys[15][16];
    int rounds;

    ~TAESExpandedKey() { SecureWipe(this, sizeof *this); }
};
struct TAESEncryptSchedule : TAESExpandedKey {};
struct TAESDecryptSchedule : TAESExpandedKey {};

// `keyBytes` must be 16, 24 or 32 bytes long; other lengths raise std::invalid_argument.
TAESEncryptSchedule ExpandAesEncryptKey(std::span<const uint8_t> keyBytes);
TAESDecryptSchedule ExpandAesDecryptKey(std::span<const uint8_t> keyBytes);

// Block layer: `blocks` whole 16-byte blocks from `in` to `out`; `in` may equal `out`.
void EncryptBlocksEcb(const TAESEncryptSchedule &schedule, const uint8_t *in, uint8_t *out, size_t blocks);
void DecryptBlocksEcb(const TAESDecryptSchedule &schedule, const uint8_t *in, uint8_t *out, size_t blocks);

// Stream layer. Count rule: 0 rewinds the source and takes all of it; otherwise
// min(count, what remains after the source position) bytes from the current position. When
// that is zero bytes, nothing happens. Output goes to `dest` at its current position.
//
// Encryption writes 16 * ceil(n / 16) bytes, the last block zero-padded; it does not record n.
// Decryption raises EAESError before reading anything when n is not a multiple of 16, and
// leaves the padding in place. Shortfalls raise EReadError / EWriteError; blocks already
// written stay in `dest`.
void EncryptStreamEcb(Stream &source, uint32_t count, const TAESKey128 &key, Stream &dest);
void EncryptStreamEcb(Stream &source, uint32_t count, const TAESKey192 &key, Stream &dest);
void EncryptStreamEcb(Stream &source, uint32_t count, const TAESKey256 &key, Stream &dest);
void EncryptStreamEcb(Stream &source, uint32_t count, const TAESEncryptSchedule &schedule, Stream &dest);

void DecryptStreamEcb(Stream &source, uint32_t count, const TAESKey128 &key, Stream &dest);
void DecryptStreamEcb(Stream &source, uint32_t count, const TAESKey192 &key, Stream &dest);
void DecryptStreamEcb(Stream &source, uint32_t count, const TAESKey256 &key, Stream &dest);
void DecryptStreamEcb(Stream &source, uint32_t count, const TAESDecryptSchedule &schedule, Stream &dest);

// Key-size selector of the sized operations.
enum class AesKeySize : int { Aes128 = 0, Aes192 = 1, Aes256 = 2 };

// Sized blob: 8-byte little-endian plaintext length L, then the ECB ciphertext of the
// plaintext (16 * ceil(L / 16) bytes). The key comes from the password by the sized-blob
// key rule (KeyRules.h). Selectors other than 0, 1 and 2 raise std::invalid_argument.
//
// EncryptSizedStream rewinds `source` and writes one blob at `dest`'s position.
// DecryptSizedStream rewinds `source` (one whole blob), places the plaintext at `dest`'s
// position D, sets dest's size to D + L and its position back to D. A source shorter than
// 8 bytes raises EReadError with `dest` untouched.
void EncryptSizedStream(Stream &source, Stream &dest, const std::u16string &password, int keySizeSelector);
void DecryptSizedStream(Stream &source, Stream &dest, const std::u16string &password, int keySizeSelector);
// The same with the key's schedule ready (ArchiveKeys holds them).
void EncryptSizedStream(Stream &source, Stream &dest, const TAESEncryptSchedule &schedule);
void DecryptSizedStream(Stream &source, Stream &dest, const TAESDecryptSchedule &schedule);

// Size of the sized blob for a plaintext of `plainLength` bytes.
constexpr int64_t SizedBlobSize(int64_t plainLength)
{
    return 8 + (plainLength + 15) / 16 * 16;
}

} // namespace arkelo
