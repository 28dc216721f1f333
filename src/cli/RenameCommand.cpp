/*
 * Renames one entry inside a single change of the archive. The arguments are judged first, then
 * the archive is unlocked, the change begun and the node table read; the new name is checked
 * against its siblings and the table saved through the change. Each refusal comes before
 * SaveNodeTable, so leaving early lets the change's destructor end it with the old name still in
 * the file.
 */
#include "ArchivePaths.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "NameMessages.h"
#include "OpenArchive.h"

#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"

#include <QCoreApplication>

namespace arkelo::cli {

int RunRename(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("rename ARCHIVE PATH NEWNAME"),
                        QCoreApplication::translate("RenameCommand",
                                                    "Renames the folder or item at PATH. The new name must not be taken by "
                                                    "another entry of the\nsame folder, must keep the extension (letter case "
                                                    "of A-Z ignored),\nmust not be empty, \".\" or \"..\", and cannot contain "
                                                    "\\ / : * ? \" < > | or control characters.\nA name that differs only in the "
                                                    "letter case of A-Z changes nothing."));
    command.addPasswordOption();
    if (!command.parse(arguments, 3, 3))
        return ExitSuccess;

    // Judged before the archive is unlocked, so a name with a forbidden character costs neither a
    // password nor a lock.
    const QString newName = command.positional().at(2);
    RefuseForbiddenChars(newName);

    OpenedArchive archive = UnlockArchive(command.positional().front(), command.parser());
    ArchiveChange change(archive.fileName);
    // The writer lock is taken before the table is read. A table read earlier could be out of date
    // by the time it is saved, and the save would then wipe out another program's change.
    ThrowOnError(change.begin(WriterWait()), archive.fileName);
    LoadTable(archive);
    archive.requireUndamaged();
    ArchiveNode *root = archive.root();
    ArchiveNode *node = FindNode(root, command.positional().at(1));
    // The root has to be turned away here, because everything below works through node->parent().
    if (node == root)
        throw UsageError(QCoreApplication::translate("RenameCommand", "the archive's root cannot be renamed"));

    const QString folder = DisplayPath(node->parent(), root);
    const NameCheck check = CheckRename(node->name(), newName, ChildNames(node->parent(), node));
    // Leaves before anything is encoded or saved, so the archive is not written for a name that
    // stays as it is.
    if (check == NameCheck::Unchanged) {
        PrintNote(QCoreApplication::translate("RenameCommand", "\"%1\" is already named so; nothing changed").arg(ShownName(node->name())));
        return ExitSuccess;
    }
    if (check != NameCheck::Accepted)
        throw UsageError(NameCheckMessage(check, newName, folder, node->isItem() ? QCoreApplication::translate("NameMessages", "file") : QCoreApplication::translate("NameMessages", "folder")));

    // Taken before setName, since afterwards the path would be built from the new name and the
    // closing message would lose the old one.
    const QString oldPath = DisplayPath(node, root);
    // Encoding can fail, so it comes before the name in the tree is replaced.
    ThrowOnError(EncodeNodeName(newName, node->info(), *archive.keys), archive.fileName);
    node->setName(newName);
    ThrowOnError(SaveNodeTable(archive.tree, change), archive.fileName);
    PrintDone(QCoreApplication::translate("RenameCommand", "renamed %1 to %2").arg(ShownName(oldPath), ShownName(newName)));
    return ExitSuccess;
}

} // namespace arkelo::cli
