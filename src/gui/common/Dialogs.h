#pragma once

// The one door through which forms reach message boxes, file dialogs and the modal run of
// their own dialogs. The program uses the standard implementation; tests install a scripted
// one that answers without a person.

#include <QString>
#include <QStringList>

#include <memory>

class QDialog;
class QFileDialog;
class QMessageBox;
class QWidget;

namespace arkelo {

// The fixed captions of the program's message boxes.
enum class MsgCaption {
    Hint,      // "提示"
    Info,      // "信息"
    HintInfo,  // "提示信息"
    Help,      // "帮助"
    Explain,   // "说明"
    Program,   // "Arkelo", the caption of errors the program did not foresee a message for
};
QString CaptionText(MsgCaption caption);

enum class MsgIcon { Warning, Information, Question, Error };

// What a file dialog is asked for. Filters are in Qt's form ("加密档案 (*.lkbx)").
struct FileRequest {
    QString title;
    QString filter;
    QString defaultSuffix;
    QString directory;
    QString fileName;
    QString selectedFilter = {};     // one of the filter's entries, shown chosen; empty = the first
    bool confirmOverwrite = false;  // a save dialog asks before an existing file is chosen
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Modal message box. A Question offers Yes and No (No the default) and returns true for
    // Yes; the other icons offer OK and return true.
    virtual bool message(QWidget *owner, MsgCaption caption, MsgIcon icon, const QString &text) = 0;
    // Full path of the chosen file, or empty when cancelled. Saving asks before replacing a
    // file only when the request says so.
    virtual QString saveFileName(QWidget *owner, const FileRequest &request) = 0;
    // A save dialog with a list of text encodings: `encoding` comes in as the index shown
    // chosen and, when a file is chosen, goes out as the one the user left chosen. Asks
    // before replacing a file.
    virtual QString saveTextFileName(QWidget *owner, const FileRequest &request, const QStringList &encodings,
                                     int &encoding) = 0;
    virtual QString openFileName(QWidget *owner, const FileRequest &request) = 0;
    // Full paths of the existing files chosen, in the dialog's order; empty when cancelled.
    virtual QStringList openFileNames(QWidget *owner, const FileRequest &request) = 0;
    virtual QString existingDirectory(QWidget *owner, const QString &title, const QString &directory) = 0;
    // Shows one of the program's own dialogs modally and returns its result code.
    virtual int exec(QDialog &dialog) = 0;

    // The implementation in use; the standard one unless a test installed another.
    static Dialogs &current();
    // Installs `dialogs` (not owned) in place of the current one; nullptr restores the standard.
    static void install(Dialogs *dialogs);
};

// The box the standard implementation shows: the caption exactly as given, the text as
// plain text, Yes and No (No the default) for a question, else OK.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget *owner, MsgCaption caption, MsgIcon icon, const QString &text);

// How the standard implementation shows every file dialog: Qt's own, also where the desktop
// has one (the desktop's would put the files chosen into its list of recent files, and the
// encoding list needs Qt's layout); the type, size and date columns in the interface's language
// ("文件夹", "PDF 文件", "14 字节" in Chinese), each shown whole, the name taking the room the others leave.
void PrepareFileDialog(QFileDialog &dialog);

inline void ShowWarning(QWidget *owner, MsgCaption caption, const QString &text)
{
    Dialogs::current().message(owner, caption, MsgIcon::Warning, text);
}
inline void ShowInformation(QWidget *owner, MsgCaption caption, const QString &text)
{
    Dialogs::current().message(owner, caption, MsgIcon::Information, text);
}
inline void ShowError(QWidget *owner, const QString &text)
{
    Dialogs::current().message(owner, MsgCaption::Program, MsgIcon::Error, text);
}
inline bool AskYesNo(QWidget *owner, MsgCaption caption, const QString &text)
{
    return Dialogs::current().message(owner, caption, MsgIcon::Question, text);
}

} // namespace arkelo
