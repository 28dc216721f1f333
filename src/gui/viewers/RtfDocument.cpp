#include "RtfDocument.h"

#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace arkelo {

void ShowRtf(QTextDocument &document, const RtfText &text)
{
    document.clear();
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
        cursor.insertText(run.text, format);
    }
    cursor.endEditBlock();
}

} // namespace arkelo
