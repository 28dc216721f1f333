/*
 * Writes the runs through one cursor, each in its own character format, and breaks long lines at
 * the cuts computed from the whole plain text. MarkLinePieces() gets the same cuts once the text
 * is in.
 */
#include "RtfDocument.h"

#include "LinePieces.h"

#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace arkelo {

void ShowRtf(QTextDocument &document, const RtfText &text)
{
    document.clear();
    const std::vector<LineCut> cuts = LongLineCuts(text.plainText());
    auto nextCut = cuts.begin();
    qsizetype runStart = 0;  // in the plain text
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (const RtfRun &run : text.runs) {
        QTextCharFormat format;
        format.setFontWeight(run.format.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(run.format.italic);
        format.setFontUnderline(run.format.underline);
        format.setFontPointSize(run.format.halfPoints / 2.0);
        if (run.format.hasColour)
            format.setForeground(QColor::fromRgb(QRgb(run.format.colour)));
        // Each "\n" starts a new block in the format of the text around it.
        qsizetype from = 0;
        // Cuts are positions in the plain text, so runStart is taken off. For a run of 50
        // characters starting at 100, a cut at 120 inserts 20 characters, a newline, then the
        // other 30; a cut at 150 is left to the next run.
        for (; nextCut != cuts.end() && nextCut->at < runStart + run.text.size(); ++nextCut) {
            cursor.insertText(run.text.sliced(from, nextCut->at - runStart - from), format);
            cursor.insertText(QStringLiteral("\n"), format);
            from = nextCut->at - runStart;
        }
        cursor.insertText(run.text.sliced(from), format);
        runStart += run.text.size();
    }
    cursor.endEditBlock();
    MarkLinePieces(document, cuts);
}

} // namespace arkelo
