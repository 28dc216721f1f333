#include "TextDocument.h"

#include "RtfDocument.h"
#include "RtfReader.h"
#include "TextDecoding.h"

#include <QTextBlock>
#include <QThread>

#include <algorithm>
#include <vector>

namespace arkelo {

namespace {

// The user state of a block that goes on with the line of the block before it.
constexpr int ContinuesLine = 1;
const char *const LinePiecesProperty = "arkeloLinePieces";

// What ends a block when a plain text is set into a document; "\r\n" counts once.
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

struct PiecedText {
    QString text;
    std::vector<int> continuing;  // the numbers of the blocks that go on the line before
};

PiecedText CutLongLines(const QString &text)
{
    PiecedText pieced;
    const QStringView view(text);
    const qsizetype size = text.size();
    int block = 0;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && !EndsBlock(text[i]))
            continue;
        for (qsizetype start = lineStart;;) {
            const qsizetype cut = PieceEnd(text, start, i);
            pieced.text += view.sliced(start, cut - start);
            if (cut == i)
                break;
            pieced.text += u'\n';
            pieced.continuing.push_back(++block);
            start = cut;
        }
        if (i == size)
            break;
        const qsizetype separator = text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n' ? 2 : 1;
        pieced.text += view.sliced(i, separator);
        ++block;
        lineStart = i + separator;
        i = lineStart - 1;
    }
    return pieced;
}

bool HasLongLine(const QString &text)
{
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (EndsBlock(text[i]))
            lineStart = i + 1;
        else if (i - lineStart >= LongLine)
            return true;
    return false;
}

void ShowPlainText(QTextDocument &document, const QString &text)
{
    if (!HasLongLine(text)) {
        document.setPlainText(text);
        return;
    }
    const PiecedText pieced = CutLongLines(text);
    document.setPlainText(pieced.text);
    for (const int number : pieced.continuing)
        document.findBlockByNumber(number).setUserState(ContinuesLine);
    document.setProperty(LinePiecesProperty, true);
}

} // namespace

TextDocumentPtr MakeTextDocument(const QByteArray &content, const QFont &font, QThread *owner)
{
    TextDocumentPtr document(new QTextDocument);
    document->setDefaultFont(font);
    if (IsRtf(content))
        ShowRtf(*document, ReadRtf(content));
    else
        ShowPlainText(*document, DecodeText(content));
    document->moveToThread(owner);
    return document;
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
