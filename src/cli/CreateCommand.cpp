/*
 * Creates an empty archive from the command line. The arguments and the target path are checked
 * first, then the password is either generated and shown on the terminal or read by the password
 * source, and the archive is written last. Each failure leaves as an exception carrying the exit
 * status, so reaching the end means the archive was made.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "OpenArchive.h"
#include "PasswordSource.h"
#include "Terminal.h"

#include "core/archive/ArchiveFile.h"
#include "core/crypto/PasswordGenerator.h"
#include "core/crypto/SecureWipe.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace arkelo::cli {

namespace {

// A random password, shown on the terminal only: a password on standard output would end up
// in a file, a pipe or a log. Shown before the archive exists, so an archive is never made
// with a password nobody saw.
Password generatedPassword(const QCommandLineParser &parser)
{
    // The two options name different sources for the same password, so the conflict is refused
    // before a password is made.
    if (parser.isSet(PasswordFileOption()))
        throw UsageError(QCoreApplication::translate("CreateCommand", "--generate-password makes the password; it takes no --password-file"));
    std::string generated = GeneratePassword();
    Password password(QString::fromLatin1(generated));
    const QByteArray shown = QByteArrayLiteral("The new archive's password (shown only here; write it down): ")
                             + QByteArray::fromStdString(generated) + '\n';
    // The plain copy is wiped as soon as the password object and the message hold the text; the
    // message buffer follows once it has been written.
    SecureWipe(generated.data(), generated.size());
    const bool onTerminal = WriteToTerminal(shown);
    SecureWipe(const_cast<char *>(shown.constData()), static_cast<size_t>(shown.size()));
    // The result is tested after the wipe, so the message buffer is cleared on the failing path
    // too. Throwing here stops RunCreate before it reaches CreateArchive.
    if (!onTerminal)
        throw CommandFailure(ExitFailure, QCoreApplication::translate("CreateCommand", "--generate-password needs a terminal to show the password on"));
    return password;
}

} // namespace

int RunCreate(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("create ARCHIVE [--force] [--generate-password]"),
                        QCoreApplication::translate("CreateCommand",
                                                    "Creates a new, empty archive. The password (1 to 16 characters) is asked "
                                                    "twice on a terminal.\nThe archive's root takes the file's name."));
    const QCommandLineOption force(QStringLiteral("force"), QCoreApplication::translate("CreateCommand", "Replace an existing file."));
    command.addOption(force);
    const QCommandLineOption generate(QStringLiteral("generate-password"),
                                      QCoreApplication::translate("CreateCommand",
                                                                  "Make a random password of 16 characters (about 95 bits) and "
                                                                  "show it on the terminal only."));
    command.addOption(generate);
    command.addPasswordOption();
    if (!command.parse(arguments, 1, 1))
        return ExitSuccess;

    const QString fileName = command.positional().front();
    const QString shown = ShownName(fileName);
    const bool replace = command.isSet(force.names().front());
    // A directory is refused even with --force, which stands for replacing a file.
    if (QFileInfo(fileName).isDir())
        throw UsageError(QCoreApplication::translate("CreateCommand", "%1 is a directory").arg(shown));
    // Checked before the password step, so that nobody types a password twice for a request that
    // is bound to be refused.
    if (!replace && QFileInfo::exists(fileName))
        throw UsageError(QCoreApplication::translate("CreateCommand", "%1 already exists; use --force to replace it").arg(shown));

    const Password password = command.isSet(generate.names().front())
                                  ? generatedPassword(command.parser())
                                  : ReadPassword(command.parser(), PasswordUse::NewArchive);
    const ArchiveRef archive{fileName, password.keys()};
    ArchiveTree tree;
    // The choice is handed on although existence was checked above: a file can appear at this path
    // while the password is being typed.
    const ArchiveError error = CreateArchive(archive, tree, replace ? ExistingFile::Replace : ExistingFile::Refuse);
    // The two-argument form of arg fills both places in one pass, so a file name containing "%2"
    // is not taken for a place marker.
    if (error)
        throw CommandFailure(ExitFailure, QCoreApplication::translate("CreateCommand", "cannot create the archive %1: %2").arg(shown, ShownName(error.message)));
    // As a note this is dropped by -q, the reminder about the password included.
    PrintNote(QCoreApplication::translate("CreateCommand", "created %1. Remember the password: if it is forgotten, nobody can recover the "
                              "archive's contents.")
                   .arg(shown));
    return ExitSuccess;
}

} // namespace arkelo::cli
