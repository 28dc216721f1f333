#pragma once

// The editor lays out a block whole, and a single line of some megabytes (a log, minified
// data) held the window for seconds. So a line longer than LongLine is shown as blocks of at
// most LinePiece characters, broken after a space where there is one near the end; the text
// that leaves the panel, copied or saved, has the line whole again (ShownText).

#include <QString>

#include <vector>

class QTextDocument;

namespace arkelo {

constexpr int LongLine = 4096;
constexpr int LinePiece = 1024;

// Where a piece of a long line starts: at character `at` of the text, as block `block` of the
// document it becomes once a line break is put before each piece.
struct LineCut {
    qsizetype at;
    int block;
};

// The cuts of the text's long lines, in order; none when no line is longer than LongLine.
// Lines end where a document's blocks end: "\n", "\r", "\r\n", a paragraph separator.
std::vector<LineCut> LongLineCuts(const QString &text);

// Marks the blocks the cuts made as going on the line before them (the breaks having been
// put into the document's text), for HasLinePieces and ShownText.
void MarkLinePieces(QTextDocument &document, const std::vector<LineCut> &cuts);

// Whether a line of the document is shown in pieces.
bool HasLinePieces(const QTextDocument &document);

// The text between two positions of the document (the whole text by default) as it was
// given: the pieces of a long line joined, paragraph and line breaks as line feeds, every
// other character as it is.
QString ShownText(const QTextDocument &document, int from = 0, int to = -1);

} // namespace arkelo
