#pragma once

// Wildcards in paths inside an archive, matched one name at a time, so that none of them
// ever matches '/': `*` any run of characters (none too), `?` one character, `[...]` one
// character of a set (ranges such as a-z; `!` or `^` first negates it; a `]` first is part
// of the set; a `[` without its `]` is itself), and `\` takes the next character as it is
// (a name cannot hold a backslash). Letter case counts, as everywhere in paths.

#include "core/archive/ArchiveTree.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace arkelo::cli {

// Whether `path` has a `*`, `?` or `[` that is not taken literally through `\`.
bool HasWildcards(QStringView path);

// Whether the whole of `name` matches `pattern`.
bool MatchesNamePattern(QStringView pattern, QStringView name);

struct NodeMatches {
    std::vector<ArchiveNode *> nodes;  // in tree order
    bool byPattern = false;            // found by matching names, not named as written
};

// The nodes `path` names below `root`. A path that names a node as it is written is that
// node alone; otherwise each of its names is a pattern. Throws CommandFailure (ExitFailure)
// when nothing matches, naming the path, or as FindNode does for a path without wildcards.
NodeMatches FindMatchingNodes(ArchiveNode *root, const QString &path);

} // namespace arkelo::cli
