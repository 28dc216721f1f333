/*
 * Takes files from a menu's file dialog or from a drop, lists them in a TFmEncryptFile and brings
 * the browser in line with how that dialog ended. MnEncryptFileClick only gathers names and passes
 * them to encryptFiles, which holds the checks and the order of steps.
 */
#include "EncryptCommands.h"

#include "gui/browser/ArchiveBrowser.h"
#include "gui/common/Dialogs.h"
#include "gui/import/EncryptFileTypes.h"
#include "gui/import/UnitEncryptFile.h"
#include "gui/session/NodeTreeModel.h"

namespace arkelo {

// Both hooks are called without a test, so each must hold a function; an empty one would throw.
EncryptCommands::EncryptCommands(TArchiveBrowser &browser, QWidget *window, Hooks hooks)
    : m_browser(browser), m_window(window), m_hooks(std::move(hooks))
{
}

void EncryptCommands::MnEncryptFileClick(int type)
{
    const QStringList files = Dialogs::current().openFileNames(m_window, EncryptFileRequest(type));
    if (!files.isEmpty())
        encryptFiles(files);
}

void EncryptCommands::encryptFiles(const QStringList &files)
{
    // A damaged archive is opened read-only.
    if (!m_browser.archiveOpen() || m_browser.treeModel()->loadDamage())
        return;
    m_hooks.stopPlayer();
    TFmEncryptFile dialog(*m_browser.treeModel(), m_browser.archive(), m_browser.selectedNode(), m_window);
    for (const QString &file : files)
        dialog.AddFile(file);
    switch (Dialogs::current().exec(dialog)) {
    case QDialog::Accepted:
        // When the files went into the folder already selected, selecting it again would change
        // nothing, so the change handler is called directly.
        if (ArchiveNode *target = dialog.targetFolder(); target == m_browser.selectedNode())
            m_browser.TreeView1Change(target);
        else
            m_browser.selectNode(target);
        break;
    case QDialog::Rejected:
        m_hooks.reloadArchive();
        break;
    default:
        break;
    }
}

} // namespace arkelo
