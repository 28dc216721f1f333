#include "LinePieces.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace arkelo {

namespace {

// The user state of a block that goes on with the line of the block before it.
constexpr int ContinuesLine = 1;
const char *const LinePiecesProperty = "arkeloLinePieces";

// What ends a block when text is put into a document; "\r\n" counts once.
bool EndsBlock(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// Where the piece of a long line from `start` ends, the line ending at `end`. A grapheme is
// never cut: not inside a surrogate pair, and not before a combining mark unless there are
// dozens of them in a row.
qsizetype PieceEnd(const QString &text, qsizetype start, qsizetype end)
{
    if (end - start <= LinePiece)
        return end;
    qsizetype cut = start + LinePiece;
    for (qsizetype after = cut; after > start + LinePiece / 2; --after)
        if (text[after - 1] == u' ' || text[after - 1] == u'\t')
            return after;
    for (int back = 0; back < 32 && text[cut].isMark(); ++back)
        --cut;
    if (text[cut].isLowSurrogate() && text[cut - 1].isHighSurrogate())
        --cut;
    return cut;
}

} // namespace

std::vector<LineCut> LongLineCuts(const QString &text)
{
    std::vector<LineCut> cuts;
    const qsizetype size = text.size();
    int block = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && !EndsBlock(text[i]))
            continue;
        if (i - lineStart > LongLine) {
            for (qsizetype cut = PieceEnd(text, lineStart, i); cut < i; cut = PieceEnd(text, cut, i))
                cuts.push_back({cut, ++block});
        }
        if (i == size)
            break;
        if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        ++block;
        lineStart = i + 1;
    }
    return cuts;
}

void MarkLinePieces(QTextDocument &document, const std::vector<LineCut> &cuts)
{
    for (const LineCut &cut : cuts)
        document.findBlockByNumber(cut.block).setUserState(ContinuesLine);
    document.setProperty(LinePiecesProperty, !cuts.empty());
}

bool HasLinePieces(const QTextDocument &document)
{
    return document.property(LinePiecesProperty).toBool();
}

QString ShownText(const QTextDocument &document, int from, int to)
{
    // The last position is the document's closing paragraph break, never part of its text.
    const int last = document.characterCount() - 1;
    to = to < 0 ? last : std::min(to, last);
    QString text;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        const int start = block.position();
        if (start > from && block.userState() != ContinuesLine)
            text += u'\n';
        const int first = std::max(from, start) - start;
        const int end = std::min(to, start + block.length() - 1) - start;
        if (end > first)
            text += QStringView(block.text()).sliced(first, end - first);
    }
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

} // namespace arkelo
