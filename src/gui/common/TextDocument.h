#pragma once

// The document the text panel shows for a text item's bytes, made on any thread: a text of
// some megabytes takes a good part of a second to lay into blocks, which must not happen on
// the window's thread. Long lines are shown in pieces (LinePieces.h).

#include "LinePieces.h"
#include "TextDecoding.h"

#include <QByteArray>
#include <QFont>
#include <QTextDocument>

#include <memory>

class QThread;

namespace arkelo {

// Deletes through the owning thread's event loop, so that a document made for a read no longer
// wanted can be dropped from any thread.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};
using TextDocumentPtr = std::unique_ptr<QTextDocument, DeleteLater>;

// An RTF document formatted, anything else as plain text (DecodeText), in `font`; handed over
// to `owner`, the thread of the editor that is to show it.
TextDocumentPtr MakeTextDocument(const QByteArray &content, const QFont &font, QThread *owner);

// The line end of the plain text a document was made from (FirstLineEnd), which a saved copy
// keeps; "\n" for an RTF document and for one made elsewhere.
LineEnd DocumentLineEnd(const QTextDocument &document);

} // namespace arkelo
