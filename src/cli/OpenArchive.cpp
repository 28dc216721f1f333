/*
 * Takes an archive from a file name to a loaded node tree, or throws with a message and an exit
 * status. UnlockArchive gets the keys through CheckPassword, LoadTable then fills the tree, and
 * OpenArchive does both in a row. Damage that still lets a tree load is printed and kept in the
 * OpenedArchive, where requireUndamaged turns it into a refusal for writers and exitStatus into a
 * failing status for readers. Engine errors that end the work go through ThrowOnError, which picks
 * the status.
 */
#include "OpenArchive.h"

#include "Console.h"
#include "Terminal.h"

#include "core/archive/ArchiveFile.h"
#include "core/archive/NodeTable.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace arkelo::cli {

ArchiveNode *OpenedArchive::root() const
{
    // LoadTable lets an empty table pass with a message, so the missing root is caught here, once
    // for all callers, which may use the returned pointer unchecked.
    if (!tree.root())
        throw CommandFailure(ExitBadArchive, QCoreApplication::translate("OpenArchive", "%1: the node table is empty (NodeCount 0)").arg(ShownName(fileName)));
    return tree.root();
}

void OpenedArchive::requireUndamaged() const
{
    // Tested before the general damage, which covers a stop as well: this message can name the
    // record and say what saving would lose.
    if (stoppedAtRecord >= 0)
        throw CommandFailure(ExitBadArchive,
                             QCoreApplication::translate("OpenArchive",
                                                         "%1: damaged node table: record %2 is more than one level below the one "
                                                         "before it; the archive is left unchanged, since saving it would drop "
                                                         "the records from there on")
                                 .arg(ShownName(fileName))
                                 .arg(stoppedAtRecord));
    if (damage)
        throw CommandFailure(ExitBadArchive,
                             QCoreApplication::translate("OpenArchive",
                                                         "%1: damaged archive: %2; the archive is left unchanged, since a change "
                                                         "would carry the damage on (extract what it holds to keep it)")
                                 .arg(ShownName(fileName), ShownName(damage.message)));
}

int OpenedArchive::exitStatus(int status) const
{
    // One finding is enough to outweigh the status passed in: a command that went well and passes
    // ExitSuccess still ends with ExitBadArchive if a single record has an unknown kind.
    return damage || stoppedAtRecord >= 0 || badKindRecord >= 0 || !tree.root() ? int(ExitBadArchive) : status;
}

void ThrowOnError(const ArchiveError &error, const QString &given)
{
    if (error.ok())
        return;
    // Engine messages quote file names, so they pass through ShownName as names do.
    const QString context = ShownName(given);
    const QString message = ShownName(error.message);
    switch (error.code) {
    case ArchiveErrorCode::ShortFile:
    case ArchiveErrorCode::DamagedHeader:
    case ArchiveErrorCode::DamagedRecord:
        throw CommandFailure(ExitBadArchive, QCoreApplication::translate("OpenArchive", "%1: damaged archive: %2").arg(context, message));
    case ArchiveErrorCode::NotAnArchive:
        throw CommandFailure(ExitBadArchive,
                             QCoreApplication::translate("OpenArchive", "%1: not an archive, or its header is damaged: %2").arg(context, message));
    case ArchiveErrorCode::WrongPassword:
        throw CommandFailure(ExitBadArchive, QCoreApplication::translate("OpenArchive", "%1: wrong password").arg(context));
    case ArchiveErrorCode::Cancelled:
        throw CommandFailure(ExitInterrupted, QCoreApplication::translate("OpenArchive", "%1: interrupted").arg(context));
    // Other errors, such as those of the file system, do not show that the archive is damaged, so
    // they get the general status and the engine's own words.
    default:
        throw CommandFailure(ExitFailure, QStringLiteral("%1: %2").arg(context, message));
    }
}

std::shared_ptr<const ArchiveKeys> CheckPassword(const QString &fileName, const QCommandLineParser &parser)
{
    const QFileInfo file(fileName);
    // The path is checked before anything is asked for, so a mistyped name fails without a
    // password prompt.
    if (!file.exists())
        throw UsageError(QCoreApplication::translate("OpenArchive", "%1: no such file").arg(ShownName(fileName)));
    if (!file.isFile())
        throw UsageError(QCoreApplication::translate("OpenArchive", "%1: not a file").arg(ShownName(fileName)));

    // Must come before the header is read below: an interrupted change may have left the file half
    // written, and the password has to be checked against the archive as rolled back.
    const ArchiveRecovery recovery = RecoverArchive(fileName);
    ThrowOnError(recovery.error, fileName);
    if (!recovery.setAside.isEmpty())
        PrintError(QStringLiteral("%1: %2").arg(ShownName(fileName), ShownName(recovery.setAside)));
    if (recovery.rolledBack)
        PrintError(QCoreApplication::translate("OpenArchive",
                                               "%1: a change that was interrupted (by a crash, a kill or a power loss) has been rolled "
                                               "back; the archive is as it was before that change")
                       .arg(ShownName(fileName)));

    const ArchiveRef archive{fileName, ReadPassword(parser, PasswordUse::OpenArchive).keys()};
    ThrowOnError(CheckArchiveHeader(archive), fileName);
    return archive.keys;
}

void LoadTable(OpenedArchive &archive)
{
    // A load that fails outright throws on the next line. One that stepped over damage passes it
    // and reports through the fields copied below, so a reading command can go on with the nodes
    // it got.
    const NodeTableLoad load = LoadNodeTable(archive.tree, archive.ref());
    ThrowOnError(load.error, archive.fileName);
    if (!load.journalSetAside.isEmpty())
        PrintError(QStringLiteral("%1: %2").arg(ShownName(archive.fileName), ShownName(load.journalSetAside)));
    archive.damage = load.damage;
    archive.stoppedAtRecord = load.stoppedAtRecord;
    if (archive.stoppedAtRecord >= 0)
        PrintError(QCoreApplication::translate("OpenArchive",
                                               "%1: damaged node table: it stops at record %2, which is more than one level "
                                               "below the one before it; the records from there on are ignored")
                       .arg(ShownName(archive.fileName))
                       .arg(archive.stoppedAtRecord));
    // Walking the tree in pre-order meets the nodes in the order of their records, so a plain
    // count gives the record index.
    int record = 0;
    int badKinds = 0;
    for (const ArchiveNode *node : archive.tree.preOrder()) {
        // The count goes up for unknown kinds only, and just the first one finds it at 0: with
        // such records at 4 and 9, badKinds ends as 2 and badKindRecord stays 4.
        if (!IsKnownImageIndex(node->imageIndex()) && badKinds++ == 0)
            archive.badKindRecord = record;
        ++record;
    }
    // At most one of these three messages is printed, the most specific first; the stop message
    // above may come in addition to the first two.
    if (badKinds > 0)
        PrintError(QCoreApplication::translate("OpenArchive",
                                               "%1: damaged node table: %2 record(s) of no known kind (ImageIndex not 0 to 6), the "
                                               "first record %3; below 2 it is read as a folder, from 2 on as an item")
                       .arg(ShownName(archive.fileName))
                       .arg(badKinds)
                       .arg(archive.badKindRecord));
    else if (!archive.tree.root())
        PrintError(QCoreApplication::translate("OpenArchive", "%1: the node table is empty (NodeCount 0)").arg(ShownName(archive.fileName)));
    // The damage said above is not said again.
    else if (archive.damage && archive.stoppedAtRecord < 0)
        PrintError(QCoreApplication::translate("OpenArchive", "%1: damaged archive: %2").arg(ShownName(archive.fileName), ShownName(archive.damage.message)));
}

LockWait WriterWait()
{
    // The wait ends after five seconds, or earlier through the flag that CatchInterrupt gives.
    return {std::chrono::seconds(5), &CatchInterrupt()};
}

OpenedArchive UnlockArchive(const QString &fileName, const QCommandLineParser &parser)
{
    // The tree starts empty and both indexes at -1, meaning nothing found; LoadTable has to run
    // before they say anything about the archive.
    return OpenedArchive{fileName, CheckPassword(fileName, parser), {}, -1, -1, {}};
}

OpenedArchive OpenArchive(const QString &fileName, const QCommandLineParser &parser)
{
    OpenedArchive archive = UnlockArchive(fileName, parser);
    LoadTable(archive);
    return archive;
}

} // namespace arkelo::cli
