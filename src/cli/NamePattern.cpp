/*
 * Finds archive nodes by path, first as written and then as a shell-like pattern.
 * FindMatchingNodes walks the tree one path part at a time, and matches() compares a part with a
 * name, using setEnd and setContains for bracket sets. Because the path is split at slashes first,
 * a wildcard cannot match across folders.
 */
#include "NamePattern.h"

#include "ArchivePaths.h"
#include "Console.h"

#include <QCoreApplication>

namespace arkelo::cli {
namespace {

// Characters as code points, so that `?` takes a character beyond the BMP whole.
using Text = QList<uint>;

bool isSpecial(uint c)
{
    return c == u'*' || c == u'?' || c == u'[';
}

// Where the set that opens at `open` ends (its `]`), or -1 when it never does.
qsizetype setEnd(const Text &pattern, qsizetype open)
{
    // A ] directly after the opening bracket or its negation sign is a member, not the end: in
    // "[]a]" the set ends at index 3.
    qsizetype i = open + 1;
    if (i < pattern.size() && (pattern[i] == u'!' || pattern[i] == u'^'))
        ++i;
    if (i < pattern.size() && pattern[i] == u']')
        ++i;
    for (; i < pattern.size(); ++i) {
        if (pattern[i] == u'\\')
            ++i;
        else if (pattern[i] == u']')
            return i;
    }
    return -1;
}

bool setContains(const Text &pattern, qsizetype open, qsizetype close, uint c)
{
    // Needs the close that setEnd found for this open, which also guarantees that there is a
    // character to read here.
    qsizetype i = open + 1;
    const bool negated = pattern[i] == u'!' || pattern[i] == u'^';
    if (negated)
        ++i;
    bool found = false;
    while (i < close) {
        uint low = pattern[i];
        if (low == u'\\' && i + 1 < close)
            low = pattern[++i];
        ++i;
        uint high = low;
        // A dash makes a range only when a character follows it inside the set. In "[a-c]" it
        // gives a to c; in "[a-]" the dash is read as a member on the next round.
        if (i + 1 < close && pattern[i] == u'-') {
            high = pattern[i + 1];
            if (high == u'\\' && i + 2 < close)
                high = pattern[++i + 1];
            i += 2;
        }
        // A reversed range such as "[z-a]" contains nothing.
        found = found || (low <= c && c <= high);
    }
    return found != negated;
}

bool matches(const Text &pattern, qsizetype p, const Text &name, qsizetype n)
{
    while (p < pattern.size()) {
        const uint c = pattern[p];
        if (c == u'*') {
            // Runs of stars are one star; then try every rest of the name.
            while (p < pattern.size() && pattern[p] == u'*')
                ++p;
            // Starts with the star taking nothing and includes the end of the name, so "a*"
            // matches "a". For "*.jpg" against "a.jpg" the try at 0 fails and the one at 1
            // succeeds.
            for (qsizetype from = n; from <= name.size(); ++from) {
                if (matches(pattern, p, name, from))
                    return true;
            }
            return false;
        }
        // Stars are handled above because they can match an exhausted name; what remains needs a
        // character.
        if (n >= name.size())
            return false;
        if (c == u'?') {
            ++p;
        } else if (c == u'[' && setEnd(pattern, p) >= 0) {
            const qsizetype close = setEnd(pattern, p);
            if (!setContains(pattern, p, close, name[n]))
                return false;
            p = close + 1;
        } else {
            // A backslash at the very end and a [ that is never closed stand for themselves.
            const uint literal = c == u'\\' && p + 1 < pattern.size() ? pattern[++p] : c;
            if (literal != name[n])
                return false;
            ++p;
        }
        ++n;
    }
    // The whole name must be used up: "a?" does not match "abc".
    return n == name.size();
}

// A name without wildcards as it is meant: its escapes taken out.
QString literalName(QStringView pattern)
{
    QString name;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'\\' && i + 1 < pattern.size())
            ++i;
        name += pattern[i];
    }
    return name;
}

} // namespace

bool HasWildcards(QStringView path)
{
    // The character after a backslash is skipped, so "\*" does not count as a wildcard.
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (path[i] == u'\\')
            ++i;
        else if (isSpecial(path[i].unicode()))
            return true;
    }
    return false;
}

bool MatchesNamePattern(QStringView pattern, QStringView name)
{
    return matches(pattern.toUcs4(), 0, name.toUcs4(), 0);
}

NodeMatches FindMatchingNodes(ArchiveNode *root, const QString &path)
{
    try {
        // The literal lookup comes first, so an entry really named "a[1]" is found without
        // escaping.
        return {{FindNode(root, path)}};
    } catch (const CommandFailure &) {
        // With no escape or wildcard there is nothing else to try, and rethrowing keeps FindNode's
        // own message.
        if (!path.contains(u'\\') && !HasWildcards(path))
            throw;
    }
    // Not a path as written: escapes to take out, or names to match.
    if (!HasWildcards(path))
        return {{FindNode(root, literalName(path))}};
    std::vector<ArchiveNode *> found{root};
    for (const QString &pattern : SplitArchivePath(path)) {
        std::vector<ArchiveNode *> next;
        const bool wild = HasWildcards(pattern);
        const QString literal = wild ? QString() : literalName(pattern);
        for (const ArchiveNode *folder : found) {
            for (int row = 0; row < folder->childCount(); ++row) {
                ArchiveNode *child = folder->child(row);
                // A part without wildcards is compared exactly, after its escapes are taken out.
                if (wild ? MatchesNamePattern(pattern, child->name()) : child->name() == literal)
                    next.push_back(child);
            }
        }
        found = std::move(next);
    }
    if (found.empty())
        throw UsageError(QCoreApplication::translate("NamePattern", "nothing matches \"%1\"").arg(ShownName(path)));
    // The flag tells callers that this is a pattern's result, even when it holds a single node.
    return {std::move(found), true};
}

} // namespace arkelo::cli
