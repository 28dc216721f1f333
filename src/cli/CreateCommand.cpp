#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "OpenArchive.h"

#include "core/archive/ArchiveFile.h"

#include <QFileInfo>

namespace arkelo::cli {

int RunCreate(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("create ARCHIVE [--force]"),
                        QStringLiteral("Creates a new, empty archive. The password (1 to 16 characters) is asked "
                                       "twice on a terminal.\nThe archive's root takes the file's name."));
    const QCommandLineOption force(QStringLiteral("force"), QStringLiteral("Replace an existing file."));
    command.addOption(force);
    command.addPasswordOption();
    if (!command.parse(arguments, 1, 1))
        return ExitSuccess;

    const QString fileName = command.positional().front();
    const QString shown = ShownName(fileName);
    const bool replace = command.isSet(force.names().front());
    if (QFileInfo(fileName).isDir())
        throw UsageError(QStringLiteral("%1 is a directory").arg(shown));
    if (!replace && QFileInfo::exists(fileName))
        throw UsageError(QStringLiteral("%1 already exists; use --force to replace it").arg(shown));

    const ArchiveRef archive{fileName, ReadPassword(command.parser(), PasswordUse::NewArchive).keys()};
    ArchiveTree tree;
    const ArchiveError error = CreateArchive(archive, tree, replace ? ExistingFile::Replace : ExistingFile::Refuse);
    if (error)
        throw CommandFailure(ExitFailure, QStringLiteral("cannot create the archive %1: %2").arg(shown, ShownName(error.message)));
    PrintError(QStringLiteral("created %1. Remember the password: if it is forgotten, nobody can recover the "
                              "archive's contents.")
                   .arg(shown));
    return ExitSuccess;
}

} // namespace arkelo::cli
