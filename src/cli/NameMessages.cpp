/*
 * Words the refusals for new and changed names. Two functions test a condition and throw
 * UsageError themselves; NameCheckMessage only returns text for a NameCheck result, leaving the
 * throw to its caller.
 */
#include "NameMessages.h"

#include "Console.h"

#include "core/archive/ArchiveFormat.h"

#include <QCoreApplication>

namespace arkelo::cli {

void RefuseForbiddenChars(const QString &name)
{
    if (!ContainsForbiddenNameChar(name))
        return;
    // Built from the list constant, so the message follows any change to it.
    QStringList listed;
    for (char16_t c : ForbiddenNameCharsListed)
        listed << QString(QChar(c));
    // Both values go into one arg() call, which fills the places in a single pass: a name
    // containing %2 is not filled in again.
    throw UsageError(QCoreApplication::translate("NameMessages", "\"%1\": a name cannot contain any of the following characters:\n%2")
                         .arg(ShownName(name), listed.join(u' ')));
}

// nodeCount includes the root. A tree with MaxArchiveNodes - 1 nodes can take one more; at
// MaxArchiveNodes it is full.
void RefuseWhenFull(int nodeCount)
{
    // The root takes a record of its own, which the user never sees as an entry.
    if (nodeCount >= MaxArchiveNodes)
        throw UsageError(QCoreApplication::translate("NameMessages", "an archive holds at most %1 files and folders besides its root; this one is full")
                             .arg(MaxArchiveNodes - 1));
}

QString NameCheckMessage(NameCheck check, const QString &name, const QString &folder, const QString &noun)
{
    // There is no default label, so a compiler can warn when a new NameCheck value has no text
    // here.
    switch (check) {
    case NameCheck::Taken:
        return QCoreApplication::translate("NameMessages", "the name \"%1\" already exists in %2; enter a new %3 name")
            .arg(ShownName(name), ShownName(folder), noun);
    case NameCheck::ExtensionChanged:
        return QCoreApplication::translate("NameMessages", "a rename cannot change the extension; enter a new %1 name").arg(noun);
    case NameCheck::TooLong:
        return QCoreApplication::translate("NameMessages", "\"%1\" is longer than %2 characters").arg(ShownName(name)).arg(MaxNodeNameLength);
    case NameCheck::Empty:
        return QCoreApplication::translate("NameMessages", "a name cannot be empty; enter a new %1 name").arg(noun);
    case NameCheck::DotName:
        return QCoreApplication::translate("NameMessages", "\"%1\" cannot be a name; enter a new %2 name").arg(name, noun);
    case NameCheck::ControlCharacter:
        return QCoreApplication::translate("NameMessages", "\"%1\": a name cannot contain control characters; enter a new %2 name")
            .arg(ShownName(name), noun);
    // Neither result is a refusal, so the text is empty; callers test for acceptance before asking
    // for a message.
    case NameCheck::Accepted:
    case NameCheck::Unchanged:
        break;
    }
    return {};
}

} // namespace arkelo::cli
