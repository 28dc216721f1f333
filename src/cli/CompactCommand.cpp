/*
 * Rewrites an archive to shed its unused space. The command only gathers the file name, the
 * checked password and the options; RunRewrite does the work and returns the sizes before and
 * after, from which the closing note is made.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "OpenArchive.h"
#include "RewriteRun.h"

#include "core/archive/ItemTexts.h"

#include <QCoreApplication>

namespace arkelo::cli {

int RunCompact(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("compact ARCHIVE [--fast]"),
                        QCoreApplication::translate("CompactCommand", "Writes the archive anew without its unused space: a new file beside it, every "
                                       "item's content\nchecked against its CRC-32 on the way, made durable and renamed "
                                       "over the archive.\nUntil then the archive is untouched; the folder needs room for "
                                       "the new file.\nExit status 3 when a content fails its CRC-32 (nothing is changed)."));
    const QCommandLineOption fast(QStringLiteral("fast"), QCoreApplication::translate("CompactCommand", "Copy without checking the CRC-32 of each content."));
    command.addOption(fast);
    command.addPasswordOption();
    if (!command.parse(arguments, 1, 1))
        return ExitSuccess;

    const QString fileName = command.positional().front();
    // The password is checked while the reference is built, ahead of the rewrite that uses it.
    const ArchiveRef archive{fileName, CheckPassword(fileName, command.parser())};
    RewriteOptions options;
    // The option is the reverse of the setting: checking is on unless --fast is given.
    options.checkCrc = !command.isSet(fast.names().front());
    const RewriteOutcome outcome = RunRewrite(archive, options);
    // The last figure is the difference: 1000 bytes before and 800 now make 200 given back.
    PrintNote(QCoreApplication::translate("CompactCommand", "%1: %2 bytes before, %3 bytes now (%4 given back)")
                   .arg(ShownName(fileName), GroupedNumber(outcome.sizeBefore), GroupedNumber(outcome.sizeAfter),
                        SizeText(outcome.sizeBefore - outcome.sizeAfter)));
    return ExitSuccess;
}

} // namespace arkelo::cli
