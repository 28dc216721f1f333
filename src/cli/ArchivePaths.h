#pragma once

// Paths inside an archive: node names joined by '/' below the root. The empty path and "/"
// name the root; one leading and one trailing '/' are ignored, so "a//b" reaches "b" below a
// folder with the empty name. Names are compared exactly; among siblings with equal names the
// first in tree order wins.

#include "core/archive/ArchiveTree.h"

#include <QString>
#include <QStringList>

namespace arkelo::cli {

QStringList SplitArchivePath(const QString &path);

// The node at `path` below `root`. Throws CommandFailure (ExitFailure) naming the first
// name that is missing, or a name below an item.
ArchiveNode *FindNode(ArchiveNode *root, const QString &path);

// The child of `parent` named exactly `name`, or nullptr.
ArchiveNode *FindChild(const ArchiveNode *parent, const QString &name);

// The path of `node` below `root`: "" for the root itself, "a/b" below it.
QString NodePath(const ArchiveNode *node, const ArchiveNode *root);
// The same for messages: "/" for the root, "/a/b" below it.
QString DisplayPath(const ArchiveNode *node, const ArchiveNode *root);

// The names of the children of `parent`, in tree order, leaving out `except`.
QStringList ChildNames(const ArchiveNode *parent, const ArchiveNode *except = nullptr);

} // namespace arkelo::cli
