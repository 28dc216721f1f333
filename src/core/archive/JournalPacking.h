#pragma once

// How the journal stores the bytes it saves: as tokens, each a byte whose top two bits say
// what follows and whose low six bits, with the bytes after them, give a length n:
//
//   00  n literal bytes follow
//   01  n zero bytes
//   10  n bytes equal to those one record before them (a record size given with the bytes)
//
// Low bits 0 to 61 mean 1 to 62; 62 means 63 plus the next byte; 63 means 319 plus the next
// four bytes (little-endian).
//
// A node table change saves whole records, and a record is mostly zeros and fields equal
// to the record before it; its name is most of what is left. Packed, a table's old records
// take a small part of their size, and so does the journal that has to be written, synced
// and removed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace arkelo {

// Appends the tokens for `bytes` to `out`. With a record size that is a multiple of 8, runs
// equal to the record before are found; otherwise only zeros and literals are.
void PackJournalBytes(std::span<const uint8_t> bytes, size_t recordSize, std::vector<uint8_t> &out);

// Fills `out` from `packed`; false unless the tokens describe exactly out.size() bytes
// and every reference falls inside them.
bool UnpackJournalBytes(std::span<const uint8_t> packed, size_t recordSize, std::span<uint8_t> out);

} // namespace arkelo
