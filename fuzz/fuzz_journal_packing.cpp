// The journal's packed form over arbitrary bytes, both ways. Input: a record-size choice
// (1 byte), a length (2 bytes), then the rest. The rest is unpacked as tokens into that
// many bytes: nothing may crash or read outside the input, and what unpacks must pack and
// unpack back the same. The rest is also packed as plain bytes and must unpack exactly.

#include "core/archive/JournalPacking.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

using namespace arkelo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkRoundTrip(std::span<const uint8_t> bytes, size_t recordSize)
{
    std::vector<uint8_t> packed;
    PackJournalBytes(bytes, recordSize, packed);
    std::vector<uint8_t> back(bytes.size(), 0xEE);
    check(UnpackJournalBytes(packed, recordSize, back));
    check(std::equal(back.begin(), back.end(), bytes.begin(), bytes.end()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    constexpr size_t RecordSizes[] = {0, 8, 16, 680, 12, 1};
    const size_t recordSize = RecordSizes[data[0] % std::size(RecordSizes)];
    const size_t length = size_t(data[1]) | size_t(data[2]) << 8;
    const std::span<const uint8_t> rest(data + 3, size - 3);

    std::vector<uint8_t> unpacked(length);
    if (UnpackJournalBytes(rest, recordSize, unpacked))
        checkRoundTrip(unpacked, recordSize);
    checkRoundTrip(rest, recordSize);
    return 0;
}
