/*
 * Deletes the chosen entries in one change of the archive. With the writer lock held and the table
 * read, each path is first resolved to a node and checked; then one plan is made for the whole
 * selection and carried out. A path that is refused throws before the plan exists, and the
 * change's destructor then ends it.
 */
#include "ArchivePaths.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "OpenArchive.h"

#include "core/archive/DeleteNodes.h"

#include <QCoreApplication>

#include <vector>

namespace arkelo::cli {

int RunRm(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("rm ARCHIVE PATH... [-r]"),
                        QCoreApplication::translate("RmCommand", "Deletes the items at PATH, and with -r folders with everything below them.\n"
                                       "All or nothing: every PATH is checked before anything is deleted, and after "
                                       "an error\nor Ctrl-C the archive is exactly as it was. A path below another "
                                       "one given counts once.\nThe content of what is deleted stays in the file as "
                                       "unused space (see lkbx info)."));
    const QCommandLineOption recursive(QStringList{QStringLiteral("r"), QStringLiteral("recursive")},
                                       QCoreApplication::translate("RmCommand", "Delete folders with everything below them."));
    command.addOption(recursive);
    command.addPasswordOption();
    // At least the archive and one path are needed; -1 sets no upper limit.
    if (!command.parse(arguments, 2, -1))
        return ExitSuccess;

    OpenedArchive archive = UnlockArchive(command.positional().front(), command.parser());
    ArchiveChange change(archive.fileName);
    // The lock comes before the table is read, so the nodes picked below describe the archive as
    // it stands until the change ends.
    ThrowOnError(change.begin(WriterWait()), archive.fileName);
    LoadTable(archive);
    archive.requireUndamaged();
    ArchiveNode *root = archive.root();
    std::vector<ArchiveNode *> selected;
    // The first positional is the archive, so the paths start at index 1: "rm a.lkbx x y" looks up
    // x and y.
    for (const QString &path : command.positional().mid(1)) {
        ArchiveNode *node = FindNode(root, path);
        if (node == root)
            throw UsageError(QCoreApplication::translate("RmCommand", "the archive's root cannot be deleted"));
        // The test is for the kind of node, not for its children, so an empty folder needs -r too.
        if (node->isContainer() && !command.isSet(recursive.names().front()))
            throw UsageError(QCoreApplication::translate("RmCommand", "%1 is a folder; use -r to delete it with everything below it")
                                 .arg(ShownName(DisplayPath(node, root))));
        // Repeated and nested paths are collected as given: with -r, "docs docs/a.txt" puts both
        // nodes here, and PlanDeletion gets them together.
        selected.push_back(node);
    }

    Deletion deletion;
    ThrowOnError(PlanDeletion(selected, deletion), archive.fileName);
    ThrowOnError(DeleteNodes(archive.tree, deletion, change), archive.fileName);
    return ExitSuccess;
}

} // namespace arkelo::cli
