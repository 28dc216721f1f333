/*
 * Translates between textual paths and nodes of the archive tree. Lookups split the path and go
 * down one name at a time, while the path builders climb the parent links back to the root.
 */
#include "ArchivePaths.h"

#include "Console.h"

#include <QCoreApplication>

namespace arkelo::cli {

QStringList SplitArchivePath(const QString &path)
{
    QString trimmed = path;
    // One slash goes from each end: "/a/b/" gives "a" and "b", but "//a" gives an empty name and
    // then "a". For "/" nothing is left after the first removal.
    if (trimmed.startsWith(u'/'))
        trimmed.remove(0, 1);
    if (trimmed.endsWith(u'/'))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return {};
    return trimmed.split(u'/');
}

ArchiveNode *FindChild(const ArchiveNode *parent, const QString &name)
{
    for (int row = 0; row < parent->childCount(); ++row) {
        if (parent->child(row)->name() == name)
            return parent->child(row);
    }
    return nullptr;
}

ArchiveNode *FindNode(ArchiveNode *root, const QString &path)
{
    ArchiveNode *node = root;
    for (const QString &name : SplitArchivePath(path)) {
        // Checked before each step down, so an item may end a path but not stand in its middle.
        if (node->isItem())
            throw UsageError(QCoreApplication::translate("ArchivePaths", "%1 is a file, not a folder").arg(ShownName(DisplayPath(node, root))));
        ArchiveNode *child = FindChild(node, name);
        if (!child) {
            const QString parent = DisplayPath(node, root);
            throw UsageError(QCoreApplication::translate("ArchivePaths", "no \"%1\" in %2").arg(ShownName(name), ShownName(parent)));
        }
        node = child;
    }
    return node;
}

QString NodePath(const ArchiveNode *node, const ArchiveNode *root)
{
    QStringList names;
    // The walk goes upwards, hence the prepending. The root's own name is left out, and asking for
    // the root gives an empty path.
    for (const ArchiveNode *n = node; n && n != root; n = n->parent())
        names.prepend(n->name());
    return names.join(u'/');
}

QString DisplayPath(const ArchiveNode *node, const ArchiveNode *root)
{
    return u'/' + NodePath(node, root);
}

QStringList ChildNames(const ArchiveNode *parent, const ArchiveNode *except)
{
    QStringList names;
    for (int row = 0; row < parent->childCount(); ++row) {
        if (parent->child(row) != except)
            names << parent->child(row)->name();
    }
    return names;
}

} // namespace arkelo::cli
