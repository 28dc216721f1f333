/*
 * Asks the kernel to populate the pages under a byte range in one madvise call, where the system
 * headers offer that request.
 */
#include "PageMapping.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace arkelo {

void MapPagesNow(void *data, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (bytes == 0)
        return;
    static const auto pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(data);
    // madvise needs a page-aligned start: with 4096-byte pages, 0x12345 becomes 0x12000 and the
    // length grows by 0x345.
    const uintptr_t pageStart = start & ~(pageSize - 1);
    (void)madvise(reinterpret_cast<void *>(pageStart), start + bytes - pageStart, MADV_POPULATE_WRITE);  // refused: pages fault in
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace arkelo
