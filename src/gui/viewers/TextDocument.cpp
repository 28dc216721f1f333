#include "TextDocument.h"

#include "RtfDocument.h"
#include "RtfReader.h"
#include "TextDecoding.h"

#include <QThread>

namespace arkelo {

TextDocumentPtr MakeTextDocument(const QByteArray &content, const QFont &font, QThread *owner)
{
    TextDocumentPtr document(new QTextDocument);
    document->setDefaultFont(font);
    if (IsRtf(content))
        ShowRtf(*document, ReadRtf(content));
    else
        document->setPlainText(DecodeText(content));
    document->moveToThread(owner);
    return document;
}

} // namespace arkelo
