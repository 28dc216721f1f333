#pragma once

// The encrypt commands of the main window: the menus' "加密文件" entries and files dropped on
// the window. Both list the files in a TFmEncryptFile aimed at the browser's current folder;
// afterwards the browser shows where the files went, or, after an aborted batch, the tree
// is loaded again from the archive.

#include <QStringList>

#include <functional>

class QWidget;

namespace arkelo {

class TArchiveBrowser;

class EncryptCommands {
public:
    struct Hooks {
        std::function<void()> stopPlayer;     // the player lets go of the archive first
        std::function<void()> reloadArchive;  // after an aborted batch
    };

    // `window` owns the dialogs.
    EncryptCommands(TArchiveBrowser &browser, QWidget *window, Hooks hooks);

    // A menu entry: asks for files of `type` (0 to 4, the menus' order) and encrypts them.
    void MnEncryptFileClick(int type);
    // Opens the encrypt dialog with `files` listed.
    void encryptFiles(const QStringList &files);

private:
    TArchiveBrowser &m_browser;
    QWidget *m_window;
    Hooks m_hooks;
};

} // namespace arkelo
