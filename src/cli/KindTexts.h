#pragma once

// Kind names for `ls` and `info`; the number formats are the item list's (ItemTexts.h).

#include "core/archive/ItemTexts.h"

#include <QString>

namespace arkelo::cli {

// English names of the item kinds, as the item list's type column has them.
QString KindText(int imageIndex);
// The same in the language lkbx speaks, for people rather than scripts.
QString ShownKindText(int imageIndex);
// Short lower-case kind names for scripts: root, folder, video, photo, audio, text, other.
QString KindName(int imageIndex);

} // namespace arkelo::cli
