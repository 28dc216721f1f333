#pragma once

// The document the text panel shows for a text item's bytes, made on any thread: a text of
// some megabytes takes a good part of a second to lay into blocks, which must not happen on
// the window's thread.
//
// The editor lays out a block whole, and a single line of some megabytes (a log, minified
// data) held the window for seconds. So a line longer than LongLine is shown as blocks of at
// most LinePiece characters, broken after a space where there is one near the end; the text
// that leaves the panel, copied or saved, has the line whole again (ShownText).

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QTextDocument>

#include <memory>

class QThread;

namespace arkelo {

constexpr int LongLine = 4096;
constexpr int LinePiece = 1024;

// Deletes through the owning thread's event loop, so that a document made for a read no longer
// wanted can be dropped from any thread.
struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};
using TextDocumentPtr = std::unique_ptr<QTextDocument, DeleteLater>;

// An RTF document formatted, anything else as plain text (DecodeText), in `font`; handed over
// to `owner`, the thread of the editor that is to show it.
TextDocumentPtr MakeTextDocument(const QByteArray &content, const QFont &font, QThread *owner);

// Whether a line of the document is shown in pieces.
bool HasLinePieces(const QTextDocument &document);

// The text between two positions of the document (the whole text by default) as the item
// holds it: the pieces of a long line joined, paragraph and line breaks as line feeds, every
// other character as it is.
QString ShownText(const QTextDocument &document, int from = 0, int to = -1);

} // namespace arkelo
