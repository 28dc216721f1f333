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

int RunMkdir(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("mkdir ARCHIVE PATH"),
                        QCoreApplication::translate("MkdirCommand",
                                                    "Makes an empty folder at PATH, after the existing entries of its parent "
                                                    "folder.\nThe name must not be taken in that folder (letter case of A-Z "
                                                    "ignored),\nmust not be empty, \".\" or \"..\", and cannot contain \\ / : * ? \" < > | "
                                                    "or control characters."));
    command.addPasswordOption();
    if (!command.parse(arguments, 2, 2))
        return ExitSuccess;

    // An empty name (the path "" or "/", or one ending in "//") is left to the name check.
    const QStringList names = SplitArchivePath(command.positional().at(1));
    const QString name = names.value(names.size() - 1);
    RefuseForbiddenChars(name);

    OpenedArchive archive = UnlockArchive(command.positional().front(), command.parser());
    ArchiveChange change(archive.fileName);
    ThrowOnError(change.begin(WriterWait()), archive.fileName);
    LoadTable(archive);
    archive.requireUndamaged();
    ArchiveNode *root = archive.root();
    ArchiveNode *parent = FindNode(root, QStringList(names.mid(0, names.size() - 1)).join(u'/'));
    if (parent->isItem())
        throw UsageError(QCoreApplication::translate("MkdirCommand", "%1 is a file, not a folder").arg(ShownName(DisplayPath(parent, root))));
    RefuseWhenFull(archive.tree.nodeCount());
    const NameCheck check = CheckNewFolderName(name, ChildNames(parent));
    if (check != NameCheck::Accepted)
        throw UsageError(NameCheckMessage(check, name, DisplayPath(parent, root), QCoreApplication::translate("NameMessages", "folder")));

    TFileInfo record = NewFolderRecord();
    ThrowOnError(EncodeNodeName(name, record, *archive.keys), archive.fileName);
    archive.tree.addNode(parent, name, record);
    ThrowOnError(SaveNodeTable(archive.tree, change), archive.fileName);
    return ExitSuccess;
}

} // namespace arkelo::cli
