/*
 * Checks and derives node names from nothing but the strings passed in. Characters are classed one
 * UTF-16 unit at a time. The same ASCII-only folding underlies both the pairwise comparison and
 * the keys TakenNames stores, so the two agree on which names are equal. The new-folder and rename
 * checks run in a fixed order and return the first reason that applies; forbidden characters are
 * not among those reasons and have a test of their own.
 */
#include "NameRules.h"

#include <algorithm>

namespace arkelo {

bool IsForbiddenNameChar(QChar c)
{
    return c.unicode() <= 255 && std::ranges::find(ForbiddenNameChars, c.unicode()) != std::end(ForbiddenNameChars);
}

bool ContainsForbiddenNameChar(QStringView name)
{
    return std::ranges::any_of(name, IsForbiddenNameChar);
}

bool IsControlNameChar(QChar c)
{
    return c.unicode() < 32 || c.unicode() == 127;
}

bool ContainsControlNameChar(QStringView name)
{
    return std::ranges::any_of(name, IsControlNameChar);
}

QString StoredNameForFile(const QString &fileName)
{
    QString name = fileName;
    // Replacement is one for one, so the length stays the same: "a:b?.txt" becomes "a_b_.txt".
    for (QChar &c : name)
        if (IsForbiddenNameChar(c) || IsControlNameChar(c))
            c = u'_';
    return name;
}

namespace {
char16_t foldAscii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}
} // namespace

bool IsSameName(QStringView a, QStringView b)
{
    // Folding never changes a length, so unequal lengths settle it, and the loop can index both
    // names by `i`.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (foldAscii(a[i].unicode()) != foldAscii(b[i].unicode()))
            return false;
    return true;
}

QString NameKey(QStringView name)
{
    QString key = name.toString();
    for (QChar &c : key)
        c = QChar(foldAscii(c.unicode()));
    return key;
}

QString NameExtension(const QString &name)
{
    // Scanning back meets the last dot first: "a.tar.gz" gives ".gz", "name." gives ".", and
    // "a.b:c" gives nothing because the colon comes first. A leading dot counts too, so ".profile"
    // is all extension.
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const QChar c = name[i];
        if (c == u'.')
            return name.mid(i);
        if (c == u'\\' || c == u':')
            break;
    }
    return {};
}

QString FileNameWithoutFolder(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and keeps the whole text.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString FolderNameFromText(const QString &text)
{
    const qsizetype cut = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u':'));
    return text.mid(cut + 1);
}

namespace {
bool anySameName(const QString &name, const QStringList &names)
{
    return std::ranges::any_of(names, [&](const QString &other) { return IsSameName(name, other); });
}

NameCheck checkUsable(const QString &name)
{
    if (name.isEmpty())
        return NameCheck::Empty;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return NameCheck::DotName;
    if (ContainsControlNameChar(name))
        return NameCheck::ControlCharacter;
    return NameCheck::Accepted;
}
} // namespace

NameCheck CheckNewFolderName(const QString &name, const QStringList &takenNames)
{
    // Judges only the part after the last separator, so "C:" is Empty.
    if (const NameCheck usable = checkUsable(FolderNameFromText(name)); usable != NameCheck::Accepted)
        return usable;
    if (anySameName(name, takenNames))
        return NameCheck::Taken;
    if (FolderNameFromText(name).size() > MaxNodeNameLength)
        return NameCheck::TooLong;
    return NameCheck::Accepted;
}

NameCheck CheckRename(const QString &oldName, const QString &newName, const QStringList &takenNames)
{
    if (const NameCheck usable = checkUsable(newName); usable != NameCheck::Accepted)
        return usable;
    // `takenNames` has to leave out the node's own name, or renaming it to itself gives Taken
    // instead of Unchanged.
    if (anySameName(newName, takenNames))
        return NameCheck::Taken;
    // Letter case is ignored here: "a.TXT" to "b.txt" passes, while "a.txt" to "a" is refused.
    if (!IsSameName(NameExtension(oldName), NameExtension(newName)))
        return NameCheck::ExtensionChanged;
    if (IsSameName(oldName, newName))
        return NameCheck::Unchanged;
    if (newName.size() > MaxNodeNameLength)
        return NameCheck::TooLong;
    return NameCheck::Accepted;
}

TakenNames::TakenNames(const QStringList &names)
{
    for (const QString &name : names)
        add(name);
}

// `taken` is not updated, so a caller naming several items has to add each result before asking
// for the next.
QString MakeUniqueName(const QString &name, const TakenNames &taken)
{
    if (!taken.contains(name))
        return name;
    const QString extension = NameExtension(name);
    const QString stem = name.left(name.size() - extension.size());
    // A folder holds fewer than MaxArchiveNodes names, so a free counter exists below that.
    for (int counter = 1;; ++counter) {
        const QString candidate = stem + QStringLiteral(" (") + QString::number(counter) + QStringLiteral(")") + extension;
        if (!taken.contains(candidate))
            return candidate;
    }
}

qint64 NodesOverLimit(qint64 currentNodes, qint64 addedNodes)
{
    return std::max<qint64>(0, currentNodes + addedNodes - MaxArchiveNodes);
}

} // namespace arkelo
