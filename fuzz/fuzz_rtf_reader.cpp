// The text panel's RTF reader over arbitrary bytes: it must return, and every shown
// character must come from at least one input byte (nesting, numbers and escapes cannot
// make it grow the text or loop).

#include "gui/common/RtfReader.h"

#include <cstdlib>

using namespace arkelo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray document(reinterpret_cast<const char *>(data), qsizetype(size));
    const RtfText text = ReadRtf(document);
    if (text.plainText().size() > document.size())
        std::abort();
    for (const RtfRun &run : text.runs) {
        if (run.text.isEmpty() || run.format.halfPoints <= 0)
            std::abort();
    }
    return 0;
}
