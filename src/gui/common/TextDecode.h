#pragma once

// A text item decrypted and made into the text panel's document off the window's thread
// (TextDocument.h). Only the latest request is delivered (LatestRead.h); the document of an
// earlier one is dropped.

#include "LatestRead.h"
#include "TextDocument.h"
#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveRef.h"

#include <QObject>
#include <QString>

namespace arkelo {

struct TextRead {
    TextDocumentPtr document;  // null when the text cannot be shown
    QString warning;           // what the user is told then
};

class TextDecode final : public QObject {
    Q_OBJECT
public:
    explicit TextDecode(QObject *parent = nullptr);

    // Starts reading the text of `info`, laid out in `font`, in place of any request before it.
    void start(const ArchiveRef &archive, const TFileInfo &info, const QFont &font);
    // Forgets the request in progress: its result is never delivered.
    void cancel() { m_reads.cancel(); }
    // Whether a result is still to come.
    bool pending() const { return m_reads.pending(); }

Q_SIGNALS:
    // On this object's thread, for the latest request only; the receiver may take the document.
    void finished(arkelo::TextRead &read);

private:
    LatestRead<TextRead> m_reads{this};
};

} // namespace arkelo
