#pragma once

// The archive commands of the main window's menus, the welcome dialog and the start-up
// timer: the create and open sequences, new folder, rename and delete. They work on the browser's
// open archive; closing it is the main window's (it also closes the viewer windows), so the
// sequences call back for that.

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace arkelo {

class ArchiveKeys;
class ArchiveNode;
struct ArchiveRef;
class TArchiveBrowser;

class ArchiveCommands {
public:
    struct Hooks {
        std::function<void()> closeArchive;   // the close sequence
        std::function<void()> archiveOpened;  // after a successful load
        std::function<void()> nodesDeleted;   // after a delete the file took
    };

    // `window` owns the command dialogs and the messages of new folder and rename.
    ArchiveCommands(TArchiveBrowser &browser, QWidget *window, Hooks hooks);

    // True when the create dialog or the password dialog was confirmed.
    bool RunCreateSequence(QWidget *owner, bool clearFileName);
    bool RunOpenSequence(QWidget *owner, bool clearFileName);
    // The password prompt for `path` and, when confirmed, the open.
    bool OpenWithPassword(QWidget *owner, const QString &path);
    // Loads the open archive's node table again, for a tree that no longer matches the file;
    // when that fails the archive is closed with the open failure's message.
    void ReloadArchive();
    // Whether the open archive may be changed: one whose load found damage is read-only.
    bool ArchiveWritable() const;
    void MnNewFolderClick();
    void MnRenameClick();
    // Deletes the selection of the view with the focus (the tree's node, else the list's
    // rows) once the user confirms it; the tree then shows the nearest folder that stays.
    void MnDeleteClick();
    // What MnDeleteClick would delete: nothing when the archive is read-only, the root or
    // nothing is selected, or neither view has the focus.
    std::vector<ArchiveNode *> DeletableSelection() const;
    // Compaction and the password change: the archive is closed, written anew under the
    // progress dialog and opened again (under the new password once it has one).
    void MnCompactClick();
    void MnChangePasswordClick();

private:
    void RewriteArchive(std::shared_ptr<const ArchiveKeys> newKeys);
    void LoadArchive(const ArchiveRef &archive);
    // After a change the file did not take: the tree is reloaded from the file, the selection
    // kept where the file still has it. Returns what the user is told of it.
    QString ShowArchiveOnDisk();

    TArchiveBrowser &m_browser;
    QWidget *m_window;
    Hooks m_hooks;
    QString m_newArchiveFolder;
    QString m_createFileName;
    QString m_openFileName;
};

} // namespace arkelo
