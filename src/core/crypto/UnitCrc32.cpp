/*
 * Passes buffers to the routine ActiveCrc32 picks, keeping the register uncomplemented between
 * chunks.
 */
#include "UnitCrc32.h"

#include "crc32_impl.h"

namespace arkelo {

void UpdateCrc32(const void *buffer, int64_t count, uint32_t &crc)
{
    // A negative count cast to size_t would become an enormous length.
    if (count <= 0)
        return;
    crc = crc32_detail::ActiveCrc32().update(crc, static_cast<const uint8_t *>(buffer), static_cast<size_t>(count));
}

uint32_t Crc32(const void *buffer, int64_t count)
{
    uint32_t crc = 0xFFFFFFFFu;
    UpdateCrc32(buffer, count, crc);
    return ~crc;
}

} // namespace arkelo
