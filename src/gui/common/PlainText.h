#pragma once

// Text from outside the program (node names from an archive that anyone may have made,
// paths) where Qt would guess between plain and rich text: a tooltip or a label that looks
// like markup is taken for rich text, which can load local files. Labels get
// Qt::PlainText; tooltips, which have no format of their own, get their text escaped here.

#include <QString>

namespace arkelo {

// A tooltip that shows `text` exactly as it is.
QString PlainToolTip(const QString &text);

} // namespace arkelo
