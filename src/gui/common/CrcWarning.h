#pragma once

// The one warning for content whose CRC-32 differs from its record, whichever window read
// it: a decrypt (naming the file it wrote), or a playback that read the whole item (naming
// the item).

#include <QString>

namespace arkelo {

QString CrcMismatchText(const QString &name);

} // namespace arkelo
