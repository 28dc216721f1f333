#pragma once

// Lining up table columns on a terminal, where East Asian wide characters take two cells.

#include <QString>
#include <QStringView>

namespace arkelo::cli {

// Terminal cells `text` occupies: two for each East Asian wide or fullwidth character, none
// for combining marks, one for anything else.
int DisplayWidth(QStringView text);

// `text` padded with spaces to `width` cells, on the right (left-aligned) or on the left.
QString PadToWidth(const QString &text, int width, bool alignLeft);

} // namespace arkelo::cli
