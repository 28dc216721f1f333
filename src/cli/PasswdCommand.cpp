/*
 * Changes an archive's password by having the whole archive rewritten under new keys. The old
 * password is read and checked first, then the new one is read, and RunRewrite starts only when
 * both are good; a failure on the way leaves as an exception, so the closing note is printed after
 * a finished rewrite only.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "OpenArchive.h"
#include "PasswordSource.h"
#include "RewriteRun.h"

#include <QCoreApplication>

namespace arkelo::cli {

int RunPasswd(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("passwd ARCHIVE [--new-password-file FILE]"),
                        QCoreApplication::translate("PasswdCommand", "Changes the archive's password: names, pictures and contents are encrypted anew "
                                       "under the new\none into a new file beside the archive, each content checked "
                                       "against its CRC-32, made durable\nand renamed over the archive. Until then the "
                                       "archive is untouched and opens with the old password.\nThe new password (1 to 16 "
                                       "characters) comes from --new-password-file, else LKBX_NEW_PASSWORD,\nelse it is "
                                       "asked twice on a terminal."));
    command.addOption(NewPasswordFileOption());
    command.addPasswordOption();
    if (!command.parse(arguments, 1, 1))
        return ExitSuccess;

    const QString fileName = command.positional().front();
    // Checked before the new password is read, so that someone with a wrong old password is not
    // first asked to type a new one twice.
    const ArchiveRef archive{fileName, CheckPassword(fileName, command.parser())};
    const Password newPassword = ReadNewPassword(command.parser());
    RewriteOptions options;
    // The new keys are the one option changed from its default.
    options.newKeys = newPassword.keys();
    (void)RunRewrite(archive, options);
    PrintNote(QCoreApplication::translate("PasswdCommand", "%1: the password is changed. Remember the new one: if it is forgotten, nobody can recover "
                              "the archive's contents.")
                   .arg(ShownName(fileName)));
    return ExitSuccess;
}

} // namespace arkelo::cli
