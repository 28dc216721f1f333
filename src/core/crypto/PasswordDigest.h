#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace arkelo {

// MD5 (RFC 1321) of a byte string.
std::array<uint8_t, 16> Md5(const void *data, size_t length);

// The archive's password digest: one byte per UTF-16 code unit (0..127 as is, any other
// unit as '?'), MD5 over those bytes, written as 32 uppercase hexadecimal digits.
std::string MakePasswordDigest(const std::u16string &password);

} // namespace arkelo
