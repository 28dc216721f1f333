/*
 * Turns a decrypt command into one of two jobs, chosen by what is selected in the browser. A lone
 * item goes through decryptItem to decryptToFile, which writes one file and builds its own
 * summary; anything else goes through decryptToDirectory to RunFolderJobWithProgress, whose result
 * reportJobEnd puts into messages. Both routes ask for the target first, then hand a job to
 * TFmProgress and read its outcome after the dialog's exec() has returned. An empty answer from a
 * file or directory dialog ends the command without a message.
 */
#include "DecryptCommands.h"

#include "core/archive/ArchiveFormat.h"
#include "core/archive/ItemContent.h"
#include "core/export/DiskEntry.h"
#include "core/export/ItemToDisk.h"
#include "gui/browser/ArchiveBrowser.h"
#include "gui/browser/ItemListView.h"
#include "gui/common/Dialogs.h"
#include "gui/export/DecryptTexts.h"
#include "gui/export/ItemSaveDialog.h"
#include "gui/export/UnitProgress.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace arkelo {

namespace {

// After a job: an error that ended it early, then what it had to rename or pass over, and
// last how it ended, in numbers.
void reportJobEnd(QWidget *owner, const DecryptJobResult &result)
{
    // A failed directory takes the place of the general error message, so one of the two appears,
    // not both. A cancelled job gets no error box; the summary at the end is shown in every case.
    if (!result.failedDirectory.isEmpty())
        ShowWarning(owner, MsgCaption::Hint, DirectoryFailedText(result.failedDirectory));
    else if (!result.ok() && result.error.code != ArchiveErrorCode::Cancelled)
        ShowError(owner, result.error.message);
    if (const QString text = NotDecryptedText(result); !text.isEmpty())
        ShowWarning(owner, MsgCaption::Hint, text);
    if (const QString text = RenamedFilesText(result); !text.isEmpty())
        ShowInformation(owner, MsgCaption::Info, text);
    ShowInformation(owner, MsgCaption::Info, DecryptSummaryText(SummaryOf(result)));
}

} // namespace

DecryptJobResult RunFolderJobWithProgress(QWidget *owner, const OpenArchive &archive,
                                          const std::vector<const ArchiveNode *> &roots, const QString &directory)
{
    // The total has to be known before the dialog is built, since its constructor takes it. Null
    // roots add nothing to it.
    int64_t total = 0;
    for (const ArchiveNode *root : roots)
        if (root)
            TotalEncryptSize(root, total);
    // The lambda fills this through a reference, so it is declared before the dialog and read
    // after exec() has returned.
    DecryptJobResult result;
    TFmProgress progress(owner, [&](const DecryptJobCallbacks &callbacks) {
        result = RunDecryptJob(archive, roots, directory, callbacks);
    }, total);
    Dialogs::current().exec(progress);
    return result;
}

DecryptCommands::DecryptCommands(TArchiveBrowser &browser, QWidget *window)
    : m_browser(browser), m_window(window)
{
}

void DecryptCommands::MnDecryptFileClick()
{
    // The focused view decides whose selection counts. With the focus in neither the tree nor the
    // list, the command does nothing.
    if (m_browser.treeHasFocus()) {
        const ArchiveNode *node = m_browser.selectedNode();
        if (!node)
            return;
        if (node->isItem())
            decryptItem(m_window, node);
        else
            decryptToDirectory({node});
    } else if (m_browser.listHasFocus()) {
        const std::vector<int> rows = m_browser.listView()->selectedRows();
        std::vector<const ArchiveNode *> nodes;
        for (int row : rows)
            nodes.push_back(m_browser.listModel()->nodeAt(row));
        // One selected photo asks for a file name; one selected folder, or two photos, ask for a
        // directory.
        if (nodes.size() == 1 && nodes.front() && nodes.front()->isItem())
            decryptItem(m_window, nodes.front());
        else if (!nodes.empty())
            decryptToDirectory(nodes);
    }
}

void DecryptCommands::MnDecryptToFile3Click()
{
    MnDecryptFileClick();
}

void DecryptCommands::MnDecryptVideoToFileClick()
{
    // Takes the browser's selected node whichever view has the focus, unlike MnDecryptFileClick. A
    // folder or an empty selection is passed over.
    const ArchiveNode *node = m_browser.selectedNode();
    if (!node || !node->isItem())
        return;
    FileRequest request;
    PrepareVideoSaveDialog(request, *node);
    request.directory = QFileInfo(m_browser.archive().fileName).absolutePath();
    const QString fileName = Dialogs::current().saveFileName(m_window, request);
    if (!fileName.isEmpty())
        decryptToFile(m_window, *node, fileName);
}

void DecryptCommands::decryptItem(QWidget *owner, const ArchiveNode *node)
{
    // The archive must be open before archive() is read below; a null node or a folder ends the
    // call without a message.
    if (!node || !node->isItem() || !m_browser.archiveOpen())
        return;
    FileRequest request;
    PrepareItemSaveDialog(request, *node);
    request.directory = QFileInfo(m_browser.archive().fileName).absolutePath();
    const QString fileName = Dialogs::current().saveFileName(owner, request);
    if (!fileName.isEmpty())
        decryptToFile(owner, *node, fileName);
}

void DecryptCommands::decryptToFile(QWidget *owner, const ArchiveNode &node, const QString &fileName)
{
    const OpenArchive &archive = m_browser.archive();
    const std::optional<FileIdentity> target = IdentityOfFile(fileName);
    // Compares file identities instead of name strings, because two different paths can lead to
    // one file. Without this test the output would be written over the archive it is being read
    // from. A target that yields no identity passes.
    if (target && target == IdentityOfFile(archive.fileName)) {
        ShowWarning(owner, MsgCaption::Hint, ArchiveAsOutputText());
        return;
    }
    const TFileInfo info = node.info();
    ContentDecryption content;
    TFmProgress progress(owner, [&](const DecryptJobCallbacks &callbacks) {
        ContentProgress itemProgress;
        itemProgress.cancel = callbacks.cancel;
        // The dialog's total is the encrypted size, so the count of written bytes is converted to
        // a region size as well. The cap keeps the figure from passing the total on the last
        // chunk.
        itemProgress.onChunk = [&](int64_t written, int64_t) {
            callbacks.onProgress(std::min(ContentRegionSize(written), info.FileEncryptSize), info.FileEncryptSize);
        };
        callbacks.onFile(fileName);
        content = DecryptItemToFile(archive, fileName, info, itemProgress);
        // A checksum mismatch is told apart from an error: the content was written, and the
        // warning goes out through onFileDone.
        if (content.ok() && !content.crcMatches)
            callbacks.onFileDone({&node, fileName, DecryptedFile::Outcome::CrcMismatch, content.crc32, {}});
    }, info.FileEncryptSize);
    Dialogs::current().exec(progress);
    DecryptSummary summary;
    // Content with a wrong checksum is still ok() and counts as written. A cancelled job sets only
    // the end state, while a failure shows its message first and counts one failed file.
    if (content.ok()) {
        summary.written = 1;
    } else if (content.error.code == ArchiveErrorCode::Cancelled) {
        summary.end = DecryptSummary::End::Cancelled;
    } else {
        ShowError(owner, content.error.message);
        summary.end = DecryptSummary::End::Failed;
        summary.failed = 1;
    }
    ShowInformation(owner, MsgCaption::Info, DecryptSummaryText(summary));
}

void DecryptCommands::decryptToDirectory(const std::vector<const ArchiveNode *> &roots)
{
    const QString start = QFileInfo(m_browser.archive().fileName).absolutePath();
    const QString directory = Dialogs::current().existingDirectory(m_window, QCoreApplication::translate("DecryptCommands", "解密到:"), start);
    if (directory.isEmpty())
        return;
    reportJobEnd(m_window, RunFolderJobWithProgress(m_window, m_browser.archive(), roots, directory));
}

} // namespace arkelo
