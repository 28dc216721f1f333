#pragma once

// The block layer for long runs such as a content chunk: the same bytes as EncryptBlocksEcb
// and DecryptBlocksEcb, spread over the machine's cores when the block path in use is not a
// vector one. One core of plain AES-NI ciphers about 2 to 7 GB/s, less than a warm page cache
// or a fast disk delivers; vector AES outruns both on one core and stays there.
//
// The helper threads are started on first use and shared by every caller in the process;
// concurrent calls are fine. Short runs stay on the caller's thread.

#include "AES.h"

#include <cstddef>
#include <cstdint>

namespace arkelo {

void EncryptBlocksOnCores(const TAESEncryptSchedule &schedule, const uint8_t *in, uint8_t *out, size_t blocks);
void DecryptBlocksOnCores(const TAESDecryptSchedule &schedule, const uint8_t *in, uint8_t *out, size_t blocks);

// How many threads (the caller's included) a long run is spread over with the active path.
int CipherThreads();

} // namespace arkelo
