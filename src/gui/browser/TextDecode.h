#pragma once

// A text item decrypted and made into the text panel's document off the window's thread
// (TextDocument.h). Only the latest request is delivered; a read still running for an earlier
// one finishes unseen and its document is dropped.

#include "core/archive/ArchiveFormat.h"
#include "gui/viewers/TextDocument.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

template <typename T>
class QFutureWatcher;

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
    void start(const QString &archiveFileName, const QString &password, const TFileInfo &info, const QFont &font);
    // Forgets the request in progress: its result is never delivered.
    void cancel();
    // Whether a result is still to come.
    bool pending() const { return m_current != nullptr; }

Q_SIGNALS:
    // On this object's thread, for the latest request only; the receiver may take the document.
    void finished(arkelo::TextRead &read);

private:
    QFutureWatcher<TextRead> *m_current = nullptr;
    // The number of the latest request; a read that is no longer it skips its work.
    std::shared_ptr<std::atomic<quint64>> m_latest = std::make_shared<std::atomic<quint64>>(0);
};

} // namespace arkelo
