#pragma once

// Fresh memory is mapped by the system page by page as it is first written, a fault for
// each. Where a hypervisor traps every fault, writing a few fresh megabytes that way costs
// milliseconds; asking for the pages in one call costs a fraction of that.

#include <cstddef>

namespace arkelo {

// Maps the pages under [data, data + bytes) writable now, leaving their contents as they are.
// Where the system cannot (before Linux 5.14, or not Linux), they fault in on first use.
void MapPagesNow(void *data, size_t bytes);

} // namespace arkelo
