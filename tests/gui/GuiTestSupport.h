#pragma once

// Shared steps of the window tests.

#include "ScriptedDialogs.h"
#include "gui/app/ArchiveCommands.h"
#include "gui/app/UnitMain.h"
#include "gui/browser/ArchiveBrowser.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace arkelo::test {

// A script for TFmLogin that types `password` and presses OK.
inline ScriptedDialogs::DialogScript LoginWith(const QString &password)
{
    return [password](QDialog &dialog) {
        if (dialog.objectName() != QStringLiteral("FmLogin")) {
            ADD_FAILURE() << "expected the password dialog, got " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        }
        dialog.findChild<QLineEdit *>(QStringLiteral("EditPassword"))->setText(password);
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        return dialog.result();
    };
}

// A script for the name dialogs: sets the text and presses OK once.
inline ScriptedDialogs::DialogScript NameWith(const QString &name)
{
    return [name](QDialog &dialog) {
        if (!dialog.findChild<QLineEdit *>(QStringLiteral("LEditName"))) {
            ADD_FAILURE() << "expected a name dialog, got " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        }
        dialog.findChild<QLineEdit *>(QStringLiteral("LEditName"))->setText(name);
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOk"))->click();
        return dialog.result();
    };
}

// Opens `path` in `window` through the password dialog.
inline void OpenArchiveIn(TFmMain &window, ScriptedDialogs &dialogs, const QString &path, const QString &password)
{
    dialogs.dialogScripts.push_back(LoginWith(password));
    window.commands().OpenWithPassword(&window, path);
}

} // namespace arkelo::test

namespace arkelo {
class ArchiveNode;
}

namespace arkelo::test {

// Settings with the welcome dialog suppressed, so that no test meets it by surprise.
void WriteQuietSettings(const QString &extra = {});

// Writes the quiet settings when constructed: a first member of fixtures whose windows
// are members too.
struct QuietSettings {
    QuietSettings() { WriteQuietSettings(); }
};

// `name` repeated to `size` bytes: contents that tell files apart.
QByteArray ContentOf(const QString &name, int size = 3000);
// A file's bytes, or "<missing>" when it cannot be read.
QByteArray ReadFile(const QString &path);
// The names of a node's children, in order.
QStringList ChildNames(const ArchiveNode *node);

// Run the event loop until what is being read for the browser's photo panel, its video
// panel or its text panel has arrived (a failure after ten seconds).
void WaitForPhotoPanel(const TArchiveBrowser &browser);
void WaitForVideoPanel(const TArchiveBrowser &browser);
void WaitForTextPanel(const TArchiveBrowser &browser);

} // namespace arkelo::test

#include <ostream>

// Readable QString output in failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *out)
{
    *out << '[' << texts.join(QStringLiteral("\", \"")).prepend(u'"').append(u'"').toStdString() << ']';
}
