/*
 * Answers the program's dialogs in tests without a person. While the object lives it is the
 * installed Dialogs; each override records what was asked and takes its answer from the front of a
 * queue, so a test fills the queues before it triggers an action. Save, open and directory dialogs
 * share fileAnswers, which must therefore be queued in the order the dialogs appear. A question,
 * an open or save dialog or a program dialog that finds its queue empty fails the test and is
 * answered as a cancel.
 */
#include "ScriptedDialogs.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace arkelo::test {

ScriptedDialogs::ScriptedDialogs()
{
    Dialogs::install(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    Dialogs::install(nullptr);
}

bool ScriptedDialogs::message(QWidget *, MsgCaption caption, MsgIcon icon, const QString &text)
{
    messages.push_back({caption, icon, text});
    // Only questions use up an answer; other boxes are just recorded.
    if (icon != MsgIcon::Question)
        return true;
    // Runs before the queue is checked, so the callback may itself queue the answer.
    if (whileAsking)
        whileAsking();
    if (questionAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::saveFileName(QWidget *owner, const FileRequest &request)
{
    return openFileName(owner, request);
}

QString ScriptedDialogs::saveTextFileName(QWidget *owner, const FileRequest &request, const QStringList &,
                                          int &encoding)
{
    // Recorded before an answer can overwrite it.
    encodingsOffered.push_back(encoding);
    const QString answer = openFileName(owner, request);
    // A cancelled dialog uses up no encoding answer, which stays queued for the next one. Without
    // a queued answer the offered encoding stands.
    if (!answer.isEmpty() && !encodingAnswers.empty()) {
        encoding = encodingAnswers.front();
        encodingAnswers.pop_front();
    }
    return answer;
}

QString ScriptedDialogs::openFileName(QWidget *, const FileRequest &request)
{
    fileRequests.push_back(request);
    if (fileAnswers.empty()) {
        ADD_FAILURE() << "unexpected file dialog: " << request.title.toStdString();
        return {};
    }
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

QStringList ScriptedDialogs::openFileNames(QWidget *, const FileRequest &request)
{
    fileRequests.push_back(request);
    if (fileListAnswers.empty()) {
        ADD_FAILURE() << "unexpected multi-select file dialog: " << request.title.toStdString();
        return {};
    }
    QStringList answer = fileListAnswers.front();
    fileListAnswers.pop_front();
    return answer;
}

QString ScriptedDialogs::existingDirectory(QWidget *, const QString &title, const QString &directory)
{
    directoryRequests.push_back({title, directory});
    // Unlike the file dialogs, an empty queue counts as a cancel here and does not fail the test.
    if (fileAnswers.empty())
        return {};
    QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

int ScriptedDialogs::exec(QDialog &dialog)
{
    dialogsShown << dialog.objectName();
    if (dialogScripts.empty()) {
        ADD_FAILURE() << "unexpected dialog: " << dialog.objectName().toStdString();
        return QDialog::Rejected;
    }
    // The script is taken off the queue before it runs, because it may open another dialog, whose
    // exec() must find the next script at the front.
    DialogScript script = std::move(dialogScripts.front());
    dialogScripts.pop_front();
    return script(dialog);
}

QStringList ScriptedDialogs::takeMessageTexts()
{
    QStringList texts;
    for (const ShownMessage &shown : messages)
        texts << shown.text;
    messages.clear();
    return texts;
}

int ScriptedDialogs::runShown(QDialog &dialog, const std::function<void(QDialog &)> &actions)
{
    // The timer fires only once exec() below runs its event loop, when the dialog is already
    // shown. With the dialog as context, the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, &dialog, [&dialog, actions] {
        actions(dialog);
        // A script that leaves the dialog open would hang the test: end it as a cancel.
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.exec();
}

} // namespace arkelo::test
