#pragma once

// Memory for secrets: kept out of swap where the system allows it, left out of core dumps,
// and wiped before it is given back.

#include <cstddef>

namespace arkelo {

// `size` bytes of zeros in pages of their own, locked in memory when the system lets this
// process lock more. Throws std::bad_alloc when there is no memory at all.
void *AllocateSecureMemory(size_t size);
// Wipes and returns what AllocateSecureMemory gave; null is ignored.
void FreeSecureMemory(void *memory, size_t size);

// For the whole process, from here on: a crash leaves no core file, since a core holds the
// password, the keys and plaintext, and nothing may attach to read them (where the system
// offers that). Call first thing in main.
void ForbidCoreDumps();

} // namespace arkelo
