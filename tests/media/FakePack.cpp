// Libraries named like the media pack that the program must refuse: one exports no entry,
// the other (ARKELO_FAKE_PACK_VERSION) an entry of another interface version.

#include "core/media/MediaPackApi.h"

#ifdef ARKELO_FAKE_PACK_VERSION
extern "C" __attribute__((visibility("default"))) const arkelo::mediapack::PackTable *ArkeloMediaPackEntry()
{
    static const arkelo::mediapack::PackTable table{ARKELO_FAKE_PACK_VERSION, nullptr};
    return &table;
}
#else
extern "C" __attribute__((visibility("default"))) int ArkeloUnrelatedEntry()
{
    return 0;
}
#endif
