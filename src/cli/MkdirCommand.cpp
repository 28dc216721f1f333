/*
 * Creates folders in an archive's node tree and saves the tree once at the end. RunMkdir splits
 * and checks the paths, unlocks the archive, begins a change and loads the table inside it;
 * makeFolder then applies the name rules and adds a node for each new folder. A refusal on any
 * path throws before the save, so none of the folders is written.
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

namespace {

// Makes the folder `name` below `parent` in the tree, after the name rules.
ArchiveNode *makeFolder(OpenedArchive &archive, ArchiveNode *parent, const QString &name)
{
    ArchiveNode *root = archive.root();
    RefuseForbiddenChars(name);
    // Checked for each folder, since one command can add several and the count grows with them.
    RefuseWhenFull(archive.tree.nodeCount());
    // Siblings are read from the tree as it is now, so a folder made earlier in the same command
    // counts as taken.
    const NameCheck check = CheckNewFolderName(name, ChildNames(parent));
    if (check != NameCheck::Accepted)
        throw UsageError(NameCheckMessage(check, name, DisplayPath(parent, root), QCoreApplication::translate("NameMessages", "folder")));
    TFileInfo record = NewFolderRecord();
    // The encoded name goes into the record before the node is added; if encoding fails, the tree
    // gains no node.
    ThrowOnError(EncodeNodeName(name, record, *archive.keys), archive.fileName);
    return archive.tree.addNode(parent, name, record);
}

ArchiveNode *requireFolder(ArchiveNode *node, ArchiveNode *root)
{
    // Returns the node unchanged when it is a folder, so lookups can be wrapped in this call.
    if (node->isItem())
        throw UsageError(QCoreApplication::translate("MkdirCommand", "%1 is a file, not a folder").arg(ShownName(DisplayPath(node, root))));
    return node;
}

} // namespace

int RunMkdir(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("mkdir ARCHIVE PATH... [-p]"),
                        QCoreApplication::translate("MkdirCommand", "Makes an empty folder at each PATH, after the existing entries of its parent "
                                       "folder,\nall in one change. The name must not be taken in that folder (letter "
                                       "case of A-Z\nignored), must not be empty, \".\" or \"..\", and cannot contain "
                                       "\\ / : * ? \" < > | or control\ncharacters."));
    const QCommandLineOption parents({QStringLiteral("p"), QStringLiteral("parents")},
                                     QCoreApplication::translate("MkdirCommand", "Make missing parent folders too; a folder that exists is no "
                                                    "error."));
    command.addOption(parents);
    command.addPasswordOption();
    if (!command.parse(arguments, 2, -1))
        return ExitSuccess;
    const bool makeParents = command.isSet(parents.names().front());

    // An empty name (the path "" or "/", or one ending in "//") is left to the name check.
    std::vector<QStringList> paths;
    for (const QString &path : command.positional().mid(1)) {
        paths.push_back(SplitArchivePath(path));
        if (paths.back().isEmpty())
            paths.back() << QString();
        // Refuses a bad last name before the archive is unlocked. Parent names are not checked
        // here: they may only need finding, and makeFolder checks those that -p has to make.
        RefuseForbiddenChars(paths.back().back());
    }

    OpenedArchive archive = UnlockArchive(command.positional().front(), command.parser());
    // The change begins before the table is loaded, so the tree edited below is read within the
    // change and not before it.
    ArchiveChange change(archive.fileName);
    ThrowOnError(change.begin(WriterWait()), archive.fileName);
    LoadTable(archive);
    // Has to pass before nodes are added, because the save below writes out the tree that was
    // loaded.
    archive.requireUndamaged();
    ArchiveNode *root = archive.root();
    std::vector<ArchiveNode *> made;
    for (const QStringList &names : paths) {
        const QString name = names.back();
        if (!makeParents) {
            // For a/b/c the parent is looked up as a/b and c is made in it. Paths are handled in
            // order, so "a a/b" works without -p: the second finds the folder the first has just
            // added.
            ArchiveNode *parent = requireFolder(FindNode(root, QStringList(names.mid(0, names.size() - 1)).join(u'/')), root);
            made.push_back(makeFolder(archive, parent, name));
            continue;
        }
        ArchiveNode *folder = root;
        for (const QString &each : names) {
            ArchiveNode *existing = FindChild(folder, each);
            // Steps into a folder that exists, refuses a file and makes what is missing. With a
            // present, a/b/c adds b and then c, and both are reported.
            folder = existing ? requireFolder(existing, root) : made.emplace_back(makeFolder(archive, folder, each));
        }
    }
    // Reached with -p when all the folders exist already; there is nothing to save.
    if (made.empty())
        return ExitSuccess;
    ThrowOnError(SaveNodeTable(archive.tree, change), archive.fileName);
    // Reported only after the save succeeded, so no line claims a folder that was not stored.
    for (const ArchiveNode *folder : made)
        PrintDone(QCoreApplication::translate("MkdirCommand", "made %1").arg(ShownName(DisplayPath(folder, root))));
    return ExitSuccess;
}

} // namespace arkelo::cli
