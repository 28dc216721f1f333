/*
 * Builds a QTextDocument from an item's bytes, as RTF when they carry its signature and as decoded
 * plain text otherwise. Overlong plain lines are broken into pieces for layout, and the cuts are
 * then marked in the document.
 */
#include "TextDocument.h"

#include "RtfDocument.h"
#include "RtfReader.h"
#include "TextDecoding.h"

#include <QThread>
#include <QVariant>

namespace arkelo {

namespace {

// The document keeps its text's line end as a property: the blocks it lays the text into have none.
constexpr const char *LineEndProperty = "arkeloLineEnd";

void ShowPlainText(QTextDocument &document, const QString &text)
{
    const std::vector<LineCut> cuts = LongLineCuts(text);
    if (cuts.empty()) {
        document.setPlainText(text);
        return;
    }
    QString pieced;
    pieced.reserve(text.size() + qsizetype(cuts.size()));
    qsizetype from = 0;
    for (const LineCut &cut : cuts) {
        // Each piece runs from the last cut to this one, so cuts must ascend. Ten characters cut
        // at 4 and 8 give pieces of 4, 4 and 2, joined by two added breaks.
        pieced += QStringView(text).sliced(from, cut.at - from);
        pieced += u'\n';
        from = cut.at;
    }
    pieced += QStringView(text).sliced(from);
    document.setPlainText(pieced);
    MarkLinePieces(document, cuts);
}

} // namespace

TextDocumentPtr MakeTextDocument(const QByteArray &content, const QFont &font, QThread *owner)
{
    TextDocumentPtr document(new QTextDocument);
    document->setDefaultFont(font);
    if (IsRtf(content)) {
        ShowRtf(*document, ReadRtf(content));
    } else {
        const QString text = DecodeText(content);
        document->setProperty(LineEndProperty, int(FirstLineEnd(text)));
        ShowPlainText(*document, text);
    }
    // Comes last, because a QObject can only be pushed away from its current thread and belongs to
    // the owner afterwards.
    document->moveToThread(owner);
    return document;
}

LineEnd DocumentLineEnd(const QTextDocument &document)
{
    const QVariant lineEnd = document.property(LineEndProperty);
    // RTF documents never get the property and so report Lf.
    return lineEnd.isValid() ? LineEnd(lineEnd.toInt()) : LineEnd::Lf;
}

} // namespace arkelo
