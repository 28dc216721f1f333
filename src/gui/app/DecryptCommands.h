#pragma once

// The decrypt commands: the File menu's and the pop-up menu's "解密(&D)..." on the view that
// has the focus, the photo and video previews' decrypt items, and one item for the photo
// viewer. A single item is saved under a file name the user picks; a folder, the archive
// root or a selection of several entries goes into a directory the user picks, below which
// the folders are rebuilt. Each job runs under a TFmProgress.

#include "core/export/DecryptJob.h"
#include "gui/session/OpenArchive.h"

#include <vector>

class QWidget;

namespace arkelo {

class TArchiveBrowser;

// Runs a folder or multi-item job under a progress dialog owned by `owner` and returns its
// result, after the dialog has closed; the overwrite prompt and the CRC-32 warnings are
// shown on the way, nothing else.
DecryptJobResult RunFolderJobWithProgress(QWidget *owner, const OpenArchive &archive,
                                          const std::vector<const ArchiveNode *> &roots, const QString &directory);

class DecryptCommands {
public:
    // `window` owns the dialogs and messages of the menu commands.
    DecryptCommands(TArchiveBrowser &browser, QWidget *window);

    void MnDecryptFileClick();
    void MnDecryptToFile3Click();
    void MnDecryptVideoToFileClick();
    // Asks for the output file of `node` (an item) and decrypts it there; the photo viewer's
    // button calls it with itself as the owner.
    void decryptItem(QWidget *owner, const ArchiveNode *node);

private:
    void decryptToFile(QWidget *owner, const ArchiveNode &node, const QString &fileName);
    void decryptToDirectory(const std::vector<const ArchiveNode *> &roots);

    TArchiveBrowser &m_browser;
    QWidget *m_window;
};

} // namespace arkelo
