#include "NameMessages.h"

#include "Console.h"

#include "core/archive/ArchiveFormat.h"

namespace arkelo::cli {

void RefuseForbiddenChars(const QString &name)
{
    if (!ContainsForbiddenNameChar(name))
        return;
    QStringList listed;
    for (char16_t c : ForbiddenNameCharsListed)
        listed << QString(QChar(c));
    throw UsageError(QStringLiteral("\"%1\": a name cannot contain any of the following characters:\n%2")
                         .arg(ShownName(name), listed.join(u' ')));
}

void RefuseWhenFull(int nodeCount)
{
    // The root takes a record of its own, which the user never sees as an entry.
    if (nodeCount >= MaxArchiveNodes)
        throw UsageError(QStringLiteral("an archive holds at most %1 files and folders besides its root; this one is full")
                             .arg(MaxArchiveNodes - 1));
}

QString NameCheckMessage(NameCheck check, const QString &name, const QString &folder, const QString &noun)
{
    switch (check) {
    case NameCheck::Taken:
        return QStringLiteral("the name \"%1\" already exists in %2; enter a new %3 name")
            .arg(ShownName(name), ShownName(folder), noun);
    case NameCheck::ExtensionChanged:
        return QStringLiteral("a rename cannot change the extension; enter a new %1 name").arg(noun);
    case NameCheck::TooLong:
        return QStringLiteral("\"%1\" is longer than %2 characters").arg(ShownName(name)).arg(MaxNodeNameLength);
    case NameCheck::Empty:
        return QStringLiteral("a name cannot be empty; enter a new %1 name").arg(noun);
    case NameCheck::DotName:
        return QStringLiteral("\"%1\" cannot be a name; enter a new %2 name").arg(name, noun);
    case NameCheck::ControlCharacter:
        return QStringLiteral("\"%1\": a name cannot contain control characters; enter a new %2 name")
            .arg(ShownName(name), noun);
    case NameCheck::Accepted:
    case NameCheck::Unchanged:
        break;
    }
    return {};
}

} // namespace arkelo::cli
