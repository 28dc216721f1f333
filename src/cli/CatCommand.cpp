/*
 * Decrypts one item of an archive straight to standard output. The path is resolved to a node,
 * folders are refused, and the content is streamed from a separately opened read-only file using
 * the archive's keys. Decryption errors and a checksum mismatch are told apart, each ending the
 * command by an exception.
 */
#include "ArchivePaths.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "OpenArchive.h"
#include "StdoutStream.h"

#include "core/archive/ItemContent.h"

#include <QCoreApplication>
#include <QFile>

namespace arkelo::cli {

int RunCat(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("cat ARCHIVE PATH"),
                        QCoreApplication::translate("CatCommand",
                                                    "Writes the plaintext of the item at PATH to stdout. When its CRC-32 differs "
                                                    "from the one\nrecorded at import, the whole plaintext is still written and "
                                                    "the exit status is 3."));
    command.addPasswordOption();
    if (!command.parse(arguments, 2, 2))
        return ExitSuccess;

    const OpenedArchive archive = OpenArchive(command.positional().front(), command.parser());
    ArchiveNode *root = archive.root();
    const ArchiveNode *node = FindNode(root, command.positional().at(1));
    const QString where = ShownName(DisplayPath(node, root));
    if (node->isContainer())
        throw UsageError(QCoreApplication::translate("CatCommand", "%1 is a folder; lkbx extract writes folders").arg(where));

    FileStream file(QFile::encodeName(archive.fileName).toStdString(), FileStream::Mode::ReadOnly);
    StdoutStream output;
    const ContentDecryption result = DecryptItemContent(file, output, *archive.keys, node->info());
    ThrowOnError(result.error, QStringLiteral("%1: %2").arg(archive.fileName, DisplayPath(node, root)));
    // Known only after the content has been streamed, so the plaintext is already written when
    // this throws; a script has to look at the exit status.
    if (!result.crcMatches)
        throw CommandFailure(ExitCrcMismatch,
                             QCoreApplication::translate("CatCommand",
                                                         "%1: CRC-32 mismatch (%2 recorded, %3 computed): the plaintext may differ "
                                                         "from the original file")
                                 .arg(where)
                                 .arg(node->info().FileCRC32, 8, 16, QLatin1Char('0'))
                                 .arg(result.crc32, 8, 16, QLatin1Char('0')));
    PrintDone(QCoreApplication::translate("CatCommand", "decrypted %1").arg(where));
    // The opened archive is given the success status and has the last word on what the command
    // returns.
    return archive.exitStatus(ExitSuccess);
}

} // namespace arkelo::cli
