#pragma once

// Text for a terminal: lining up table columns, where East Asian wide characters take two
// cells, and names that cannot drive the terminal.

#include <QString>
#include <QStringView>

namespace arkelo::cli {

// Terminal cells `text` occupies: two for each East Asian wide or fullwidth character, none
// for combining marks, one for anything else.
int DisplayWidth(QStringView text);

// `text` padded with spaces to `width` cells, on the right (left-aligned) or on the left.
QString PadToWidth(const QString &text, int width, bool alignLeft);

// `text` with every character that a terminal acts on written out: \n, \t and \r, and \xNN
// for the other C0 codes, DEL and the C1 codes (ESC starts colours, titles and cursor moves),
// and \uNNNN for the marks, embeddings, overrides and isolates that reorder the text after
// them (a name could show as another, "txt.exe" as "exe.txt"). A backslash is doubled, so
// that an escaped text reads back to exactly one name.
QString EscapeControlChars(QStringView text);
// A whole message for a terminal: what EscapeControlChars escapes but the line breaks that
// part its lines, and backslashes left alone, so that the names in it that ShownName showed
// pass unchanged and one that missed it still cannot drive the terminal.
QString DefuseMessage(QStringView text);

} // namespace arkelo::cli
