#pragma once

// The rules for naming nodes: forbidden characters, when two names are the same, a name's
// extension, unique names for imports, and the node limit. They report facts; the front
// ends turn them into their own messages.

#include "ArchiveFormat.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <set>

namespace arkelo {

// Double quote, asterisk, slash, colon, less-than, greater-than, question mark, backslash
// and vertical bar. Typing them into a name is refused; only codes up to 255 are tested.
inline constexpr char16_t ForbiddenNameChars[] = {u'"', u'*', u'/', u':', u'<', u'>', u'?', u'\\', u'|'};
// The same nine in the order a refusal lists them.
inline constexpr char16_t ForbiddenNameCharsListed[] = {u'\\', u'/', u':', u'*', u'?', u'"', u'<', u'>', u'|'};

bool IsForbiddenNameChar(QChar c);
bool ContainsForbiddenNameChar(QStringView name);

// Codes below 32 and 127: a name holding them could drive a terminal that shows it.
bool IsControlNameChar(QChar c);
bool ContainsControlNameChar(QStringView name);

// The name an imported file is stored under: each forbidden or control character becomes
// '_', so that every stored name is one a rename could give (and no other reader of the
// format takes a part of it for a folder).
QString StoredNameForFile(const QString &fileName);

// Two names are the same when they are equal after folding A-Z to one case; every other
// character compares exactly.
bool IsSameName(QStringView a, QStringView b);
// The name with A-Z folded to lower case: equal keys exactly for the same names.
QString NameKey(QStringView name);

// From the last dot to the end, dot included, unless a backslash or colon follows that dot;
// otherwise empty.
QString NameExtension(const QString &name);

// The part after the last '/' of a path (the whole text when there is none).
QString FileNameWithoutFolder(const QString &path);

// A new folder's name from the typed text: the part after the last backslash or colon.
QString FolderNameFromText(const QString &text);

enum class NameCheck {
    Accepted,
    Unchanged,          // a rename to the same name: nothing to do
    Taken,              // the same name as one of the names it must not take
    ExtensionChanged,   // a rename that changes the extension
    TooLong,            // more than MaxNodeNameLength UTF-16 code units
    Empty,              // an empty name looks like the root and cannot be found by path
    DotName,            // "." or "..", which every path syntax reads as a step
    ControlCharacter,   // a code below 32 or 127 (see IsControlNameChar)
};

// A new folder's name (the part FolderNameFromText keeps) against the names of the
// parent's children: an empty name, "." and ".." and control characters first, then taken
// names, then the length.
NameCheck CheckNewFolderName(const QString &name, const QStringList &takenNames);
// A rename of `oldName` to `newName`: the same refusals of the new name first, then taken
// names, then the extension rule (which applies to folders too), then whether anything
// changes.
NameCheck CheckRename(const QString &oldName, const QString &newName, const QStringList &takenNames);

// The names already used in one folder, compared as the same-name rule says.
class TakenNames {
public:
    TakenNames() = default;
    explicit TakenNames(const QStringList &names);
    void add(const QString &name) { m_keys.insert(NameKey(name)); }
    bool contains(const QString &name) const { return m_keys.count(NameKey(name)) != 0; }

private:
    std::set<QString> m_keys;
};

// `name` when it is free, else the name with " (k)" before its extension for the first
// k = 1, 2, ... that is free: a.txt, a (1).txt, a (2).txt; README, README (1).
QString MakeUniqueName(const QString &name, const TakenNames &taken);

// How many nodes a tree of `currentNodes` would have beyond MaxArchiveNodes after adding
// `addedNodes`; 0 when they fit.
qint64 NodesOverLimit(qint64 currentNodes, qint64 addedNodes);

} // namespace arkelo
