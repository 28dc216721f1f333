#pragma once

// The one warning for content whose CRC-32 differs from its record, whichever window read
// it: a decrypt, or a playback that read the whole item.

#include <QString>

namespace arkelo {

QString CrcMismatchText();

} // namespace arkelo
