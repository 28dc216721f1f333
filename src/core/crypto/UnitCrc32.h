#pragma once

// CRC-32/ISO-HDLC (the CRC of zlib), reflected polynomial 0xEDB88320.
// Start the register at 0xFFFFFFFF, feed the data in any chunking, complement at the end.

#include <cstdint>

namespace arkelo {

// Advances `crc` over `count` bytes of `buffer`; a count of zero or less leaves it unchanged.
void UpdateCrc32(const void *buffer, int64_t count, uint32_t &crc);

// The finished CRC-32 of one buffer.
uint32_t Crc32(const void *buffer, int64_t count);

} // namespace arkelo
