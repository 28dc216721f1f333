#pragma once

// A Dialogs implementation for tests: it records every message box and answers file
// dialogs, questions and the program's own modal dialogs from scripts queued by the test.
// Installed for its lifetime.

#include "gui/common/Dialogs.h"

#include <QDialog>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace arkelo::test {

struct ShownMessage {
    MsgCaption caption;
    MsgIcon icon;
    QString text;
};

struct DirectoryRequest {
    QString title;
    QString directory;
};

class ScriptedDialogs final : public Dialogs {
public:
    // Acts on a dialog shown modally (fills fields, clicks buttons) and returns the result
    // code its exec() would have returned.
    using DialogScript = std::function<int(QDialog &)>;

    ScriptedDialogs();
    ~ScriptedDialogs() override;

    std::vector<ShownMessage> messages;
    std::deque<bool> questionAnswers;
    // Called while a question is open, before its queued answer is given: for tests of what
    // goes on behind an open question.
    std::function<void()> whileAsking;
    std::deque<QString> fileAnswers;       // for save, open and directory dialogs; "" cancels
    std::deque<QStringList> fileListAnswers;  // for multi-select open dialogs; {} cancels
    std::deque<DialogScript> dialogScripts;
    std::vector<FileRequest> fileRequests;
    std::vector<DirectoryRequest> directoryRequests;
    std::deque<int> encodingAnswers;       // for text save dialogs, after the file answer
    std::vector<int> encodingsOffered;     // the encoding each text save dialog came up with
    QStringList dialogsShown;              // object names, in order

    bool message(QWidget *owner, MsgCaption caption, MsgIcon icon, const QString &text) override;
    QString saveFileName(QWidget *owner, const FileRequest &request) override;
    QString saveTextFileName(QWidget *owner, const FileRequest &request, const QStringList &encodings,
                             int &encoding) override;
    QString openFileName(QWidget *owner, const FileRequest &request) override;
    QStringList openFileNames(QWidget *owner, const FileRequest &request) override;
    QString existingDirectory(QWidget *owner, const QString &title, const QString &directory) override;
    int exec(QDialog &dialog) override;

    // Messages shown so far, as text, and forgets them.
    QStringList takeMessageTexts();

    // Runs the dialog's event loop until the script given finished it: the script is called
    // once the dialog is shown, and the dialog's own result is returned. For scripts that
    // press buttons the way a person would.
    static int runShown(QDialog &dialog, const std::function<void(QDialog &)> &actions);
};

} // namespace arkelo::test
