#pragma once

// Sealing the program's own state about an archive (where its videos stopped, ...) with keys
// derived from the archive's content key, so that a file of it on disk tells nothing to whoever
// lacks the password and cannot be altered unnoticed. The format's own ECB is not used: a
// sealed file is AES-256 in counter mode under a fresh random nonce, then authenticated with
// AES-CMAC (encrypt-then-MAC), each under a key of its own. Its name comes from a third
// derived key, so that it reveals nothing about the archive yet is found again from its keys.

#include "AES.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace arkelo {

class ArchiveKeys;

// AES-CMAC (RFC 4493, NIST SP 800-38B) of `message` under `schedule`.
std::array<uint8_t, 16> AesCmac(const TAESEncryptSchedule &schedule, std::span<const uint8_t> message);

// AES in counter mode: `data` XORed in place with the key stream of `counter` (the first
// counter block, incremented as one 128-bit big-endian number).
void AesCtr(const TAESEncryptSchedule &schedule, const std::array<uint8_t, 16> &counter, std::span<uint8_t> data);

class StateSeal {
public:
    // The seal of the archive whose keys are `keys`; `purpose` tells one kind of state from
    // another (their names and keys differ).
    StateSeal(const ArchiveKeys &keys, std::string_view purpose);

    // A file name of 32 lowercase hexadecimal digits, the same for the same keys and purpose.
    std::string FileName() const;
    // Nonce, ciphertext, tag.
    std::vector<uint8_t> Seal(std::span<const uint8_t> plaintext) const;
    // The plaintext, or nothing when `sealed` was not made by this seal or was altered.
    std::optional<std::vector<uint8_t>> Open(std::span<const uint8_t> sealed) const;

private:
    TAESEncryptSchedule m_cipher{};
    TAESEncryptSchedule m_mac{};
    std::array<uint8_t, 16> m_name{};
};

} // namespace arkelo
