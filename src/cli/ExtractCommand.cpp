/*
 * Decrypts selected archive entries into a directory and turns the outcome into messages and an
 * exit status. The PATHs are resolved to a list of nodes, which a decrypt job works through while
 * calling back for progress, finished files and overwrite decisions. The callbacks share local
 * state with the code after the job, which uses it to tell a declined prompt, a missing terminal
 * and an interrupt apart. Reports on single files are printed before an error that ended the whole
 * job is thrown, so they are not lost.
 */
#include "ArchivePaths.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "NamePattern.h"
#include "OpenArchive.h"
#include "ProgressMeter.h"
#include "Terminal.h"
#include "TextColumns.h"

#include "core/archive/ItemContent.h"
#include "core/export/DecryptJob.h"

#include <algorithm>
#include <vector>

#include <QCoreApplication>

namespace arkelo::cli {
namespace {

enum class OverwriteMode { Ask, All, Skip };

// Matches the value exactly, case included: "All" is a usage error.
OverwriteMode overwriteMode(const QString &value)
{
    if (value == QLatin1String("ask"))
        return OverwriteMode::Ask;
    if (value == QLatin1String("all"))
        return OverwriteMode::All;
    if (value == QLatin1String("skip"))
        return OverwriteMode::Skip;
    throw UsageError(QCoreApplication::translate("ExtractCommand", "--overwrite takes ask, all or skip, not \"%1\"").arg(value));
}

// How the job ended when it did not end by itself.
enum class Stop { None, Declined, NoTerminal };

// The overwrite prompt on the terminal: the five buttons as one-letter answers.
std::optional<TOverwriteChoice> askOnTerminal(const QString &path, Stop &stop)
{
    const QString prompt = QCoreApplication::translate("ExtractCommand",
                                                       "File “%1” already exists. [o]verwrite, overwrite [a]ll, [s]kip, skip "
                                                       "a[l]l, [c]ancel? ")
                               .arg(EscapeControlChars(path));
    // An answer that fits none of the letters asks the same question again; the loop ends with a
    // choice, with c, or when no line can be read.
    for (;;) {
        const std::optional<QString> answer = ReadTerminalLine(prompt, false);
        // No answer and a refusal both return nothing, so stop records which it was; RunExtract
        // picks its message by it.
        if (!answer) {
            stop = Stop::NoTerminal;
            return std::nullopt;
        }
        // Spaces around the letter and its case do not matter, and an empty line counts as o.
        const QString a = answer->trimmed().toLower();
        if (a == QLatin1String("o") || a.isEmpty())
            return TOverwriteChoice::ocOverwrite;
        if (a == QLatin1String("a"))
            return TOverwriteChoice::ocOverwriteAll;
        if (a == QLatin1String("s"))
            return TOverwriteChoice::ocSkip;
        if (a == QLatin1String("l"))
            return TOverwriteChoice::ocSkipAll;
        if (a == QLatin1String("c")) {
            stop = Stop::Declined;
            return std::nullopt;
        }
    }
}

// Eight lowercase hex digits padded with zeros, so that two checksums line up for comparison:
// 0x1A2B gives 00001a2b.
QString hex32(uint32_t value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

} // namespace

int RunExtract(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("extract ARCHIVE [PATH...] [-C DIR] [--overwrite ask|all|skip]"),
                        QCoreApplication::translate("ExtractCommand", "Decrypts the items and folders at the PATHs (the root when none is given) "
                                       "into DIR. A PATH\nthat names no entry as written is a pattern, as for ls, "
                                       "and stands for every entry it\nmatches. A folder contributes its contents: its items land in DIR, its "
                                       "subfolders (empty ones too) become\ndirectories. Every file is checked "
                                       "against its CRC-32; a mismatch is reported, the file\nkept, and the exit "
                                       "status is 3. Names that could reach outside DIR are changed and\nreported.\n\n"
                                       "Each file is written under a hidden temporary name beside its own and renamed "
                                       "when\ncomplete: an interrupt or a failure leaves no partial file, and a file "
                                       "being\noverwritten stays whole until then. A symbolic link in the way is "
                                       "replaced, never\nwritten through. The archive itself and files this run "
                                       "wrote are never overwritten:\nsuch an item gets a name like \"name (1).ext\", "
                                       "which is reported. A directory in\nan item's way is an error for that item "
                                       "(exit status 1); the others are still\ndecrypted. A symbolic link or a file "
                                       "where a subfolder's directory goes below DIR\nis never gone through: it stops "
                                       "the run (exit status 1); the files decrypted\nbefore it stay."));
    const QCommandLineOption directory(QStringLiteral("C"), QCoreApplication::translate("ExtractCommand", "Directory to decrypt into (default: the "
                                                                           "current one; made when missing)."),
                                       QStringLiteral("DIR"), QStringLiteral("."));
    const QCommandLineOption overwrite(QStringLiteral("overwrite"),
                                       QCoreApplication::translate("ExtractCommand",
                                                                   "For files that exist: ask on the terminal (default), overwrite "
                                                                   "all, or skip them."),
                                       QStringLiteral("MODE"), QStringLiteral("ask"));
    command.addOption(directory);
    command.addOption(overwrite);
    command.addPasswordOption();
    if (!command.parse(arguments, 1, -1))
        return ExitSuccess;
    // Converted before the archive is opened, so a mistyped mode fails without a password being
    // asked for.
    const OverwriteMode mode = overwriteMode(command.value(overwrite.names().front()));

    const OpenedArchive archive = OpenArchive(command.positional().front(), command.parser());
    // The nodes collected below belong to this tree, so archive has to stay alive until the last
    // report is printed.
    ArchiveNode *root = archive.root();
    std::vector<const ArchiveNode *> roots;
    int64_t total = 0;
    // Without a PATH, a single empty path stands for the root, so both cases run through the same
    // loop.
    const QStringList paths = command.positional().size() > 1 ? command.positional().mid(1) : QStringList{QString()};
    for (const QString &path : paths) {
        for (ArchiveNode *node : FindMatchingNodes(root, path).nodes) {
            // Two PATHs or patterns can match the same node; it is taken once, or its size would
            // count twice in the meter's total. The test compares nodes alone, so a folder and an
            // item inside it can both be in the list. The order of the PATHs is kept.
            if (std::find(roots.begin(), roots.end(), node) != roots.end())
                continue;
            roots.push_back(node);
            TotalEncryptSize(node, total);
        }
    }

    ProgressMeter meter(total);
    // From here to the end of the job the callbacks hold references to these locals, which
    // therefore have to be declared outside them and outlive the job.
    Stop stop = Stop::None;
    QString declinedPath;
    DecryptJobCallbacks callbacks;
    // The job gets a pointer to the interrupt flag, and the same flag is read again after the job
    // to choose the closing message.
    callbacks.cancel = &CatchInterrupt();
    callbacks.onFile = [&](const QString &path) { meter.setLabel(path); };
    callbacks.onFileDone = [&](const DecryptedFile &file) {
        // Other outcomes are reported from the result after the job. PrintDone checks the
        // verbosity itself, but without the test here the meter would be finished for a line that
        // is not printed.
        if (file.outcome != DecryptedFile::Outcome::Written || CurrentVerbosity() != Verbosity::Verbose)
            return;
        meter.finish();
        PrintDone(QCoreApplication::translate("ExtractCommand", "decrypted %1 to %2").arg(ShownName(DisplayPath(file.node, root)), ShownName(file.path)));
    };
    int64_t reported = 0;
    // The job reports a running total while the meter takes steps, so the previous total is
    // subtracted: reports of 4096 and then 10000 advance it by 4096 and 5904.
    callbacks.onProgress = [&](int64_t done, int64_t) {
        meter.advance(done - reported);
        reported = done;
    };
    // With all or skip the answer is fixed and the terminal is not touched, which is what makes
    // those modes usable in scripts. Returning nothing gives the job no choice to go on with.
    callbacks.askOverwrite = [&](const QString &path) -> std::optional<TOverwriteChoice> {
        if (mode == OverwriteMode::All)
            return TOverwriteChoice::ocOverwriteAll;
        if (mode == OverwriteMode::Skip)
            return TOverwriteChoice::ocSkipAll;
        meter.finish();
        // Remembers the file last asked about, for the message when the prompt ends without a
        // choice.
        declinedPath = path;
        return askOnTerminal(path, stop);
    };
    const DecryptJobResult result =
        RunDecryptJob(archive.ref(), roots, command.value(directory.names().front()), callbacks);
    meter.finish();

    // Changed and diverted names are notes: they leave the exit status alone and -q hides them.
    for (const RenamedOnDisk &renamed : result.renamed)
        PrintNote(QCoreApplication::translate("ExtractCommand", "%1: unsafe name written as “%2”")
                       .arg(ShownName(DisplayPath(renamed.node, root)), ShownName(renamed.diskName)));
    for (const DivertedFile &diverted : result.diverted)
        PrintNote(QCoreApplication::translate("ExtractCommand", "%1: “%2” is %3; written as “%4”")
                       .arg(ShownName(DisplayPath(diverted.node, root)), ShownName(diverted.intendedPath),
                            diverted.reason == DivertedFile::Reason::Archive ? QCoreApplication::translate("ExtractCommand", "the archive")
                                                                             : QCoreApplication::translate("ExtractCommand", "a file written earlier by this extract"),
                            ShownName(diverted.path)));
    // One status has to stand for all files, whatever their order: damage (2) beats a blocked file
    // (1), which beats a CRC mismatch (3). A mismatch followed by a blocked file gives 1; a
    // damaged file then makes it 2, and a later blocked file leaves it at 2.
    int status = ExitSuccess;
    for (const DecryptedFile &file : result.files) {
        if (file.outcome == DecryptedFile::Outcome::CrcMismatch) {
            // The path on disk is named here because the file was kept; the two branches below
            // name the entry in the archive instead.
            PrintError(QCoreApplication::translate("ExtractCommand",
                                                   "%1: CRC-32 mismatch (%2 recorded, %3 computed): the decrypted file may differ "
                                                   "from the original; it is kept")
                           .arg(ShownName(file.path), hex32(file.node->info().FileCRC32), hex32(file.crc32)));
            if (status == ExitSuccess)
                status = ExitCrcMismatch;
        } else if (file.outcome == DecryptedFile::Outcome::Damaged) {
            PrintError(QCoreApplication::translate("ExtractCommand", "%1: damaged archive: %2; not decrypted")
                           .arg(ShownName(DisplayPath(file.node, root)), ShownName(file.error.message)));
            status = ExitBadArchive;
        } else if (file.outcome == DecryptedFile::Outcome::Blocked) {
            PrintError(QStringLiteral("%1: %2").arg(ShownName(DisplayPath(file.node, root)), ShownName(file.error.message)));
            if (status != ExitBadArchive)
                status = ExitFailure;
        }
    }
    // A cancelled job ends in an exception on each path below, so its status replaces the one
    // collected above: 1 for a declined or impossible prompt, 130 for an interrupt.
    if (result.error.code == ArchiveErrorCode::Cancelled) {
        // Ctrl-C at the prompt ends the prompt too: the interrupt decides the message.
        if (stop == Stop::NoTerminal && !callbacks.cancel->load())
            throw UsageError(QCoreApplication::translate("ExtractCommand",
                                                         "“%1” already exists and there is no terminal to ask; use --overwrite all "
                                                         "or --overwrite skip; decryption stopped")
                                 .arg(ShownName(declinedPath)));
        if (stop == Stop::Declined && !callbacks.cancel->load())
            throw UsageError(QCoreApplication::translate("ExtractCommand", "decryption cancelled; “%1” is untouched").arg(ShownName(declinedPath)));
        throw CommandFailure(ExitInterrupted, QCoreApplication::translate("ExtractCommand",
                                                                          "interrupted; the file in progress was not written, the "
                                                                          "files decrypted before it stay"));
    }
    // An error that stopped the job as a whole comes before the per-file status, which counts only
    // when the job ran through.
    ThrowOnError(result.error, archive.fileName);
    return archive.exitStatus(status);
}

} // namespace arkelo::cli
