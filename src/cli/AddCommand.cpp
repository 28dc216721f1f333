/*
 * Implements the add command, from argument parsing to the final report. An import plan is made
 * first; then the archive is unlocked, a batch is begun, and the table is loaded to find the
 * destination folder. The main loop feeds the planned entries to the batch in order, and the batch
 * is then committed or rolled back as a whole. The plan's entries, the targets and the stored
 * paths are parallel lists, so one index must mean the same entry in all three. Messages are
 * gathered during the loop and printed only after a successful commit.
 */
#include "ArchivePaths.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "ImportPlan.h"
#include "OpenArchive.h"
#include "ProgressMeter.h"
#include "Terminal.h"

#include "core/import/ImportBatch.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace arkelo::cli {
namespace {

// Turns "1920x1080" into {1920, 1080}; X and * also serve as the separator. Five digits at most
// per side keep each number within 99999, so toInt() cannot overflow.
PhotoLimit parsePhotoLimit(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,5})[xX*]([0-9]{1,5})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    // A failed match gives 0 for both sides, so the single test below rejects malformed text and a
    // zero side such as "0x50" alike.
    const int width = match.hasMatch() ? match.captured(1).toInt() : 0;
    const int height = match.hasMatch() ? match.captured(2).toInt() : 0;
    if (width < 1 || height < 1)
        throw UsageError(QCoreApplication::translate("AddCommand", "--max-photo wants WIDTHxHEIGHT in pixels, such as 1920x1080, not \"%1\"").arg(text));
    return {width, height};
}

} // namespace

int RunAdd(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("add ARCHIVE FILE... [--to PATH] [-r] [--max-photo WxH]"),
                        QCoreApplication::translate("AddCommand", "Encrypts the files into the folder at PATH (the root when omitted), after "
                                       "its existing entries.\nPhotos get a thumbnail and, with --max-photo, are "
                                       "shrunk to fit (GIFs keep their size); video and\naudio get their play length "
                                       "and a picture of the first frame, through the media pack.\nA name already "
                                       "taken there gets a number before its extension (\"name (1).ext\"), and \\ / "
                                       ": * ? \" < > | and\ncontrol characters become _; the stored paths are printed.\n"
                                       "With -r a folder is added as a folder, with everything below it.\nAll or "
                                       "nothing: after an error or Ctrl-C the archive is exactly as it was before. "
                                       "Only a\nphoto that does not decode, a video or audio file the media pack "
                                       "cannot read, and with -r\nan entry of a folder that cannot be read or named, "
                                       "are left out while the rest is added:\neach is reported, and the exit status "
                                       "is 1 although the rest is in the archive."));
    const QCommandLineOption to(QStringLiteral("to"), QCoreApplication::translate("AddCommand", "Folder inside the archive to add to."),
                                QStringLiteral("PATH"));
    const QCommandLineOption recursive(QStringList{QStringLiteral("r"), QStringLiteral("recursive")},
                                       QCoreApplication::translate("AddCommand", "Add folders with everything below them."));
    const QCommandLineOption maxPhoto(QStringLiteral("max-photo"),
                                      QCoreApplication::translate("AddCommand", "Shrink photos larger than WxH to fit (default: keep their size)."),
                                      QStringLiteral("WxH"));
    command.addOption(to);
    command.addOption(recursive);
    command.addOption(maxPhoto);
    command.addPasswordOption();
    if (!command.parse(arguments, 2, -1))
        return ExitSuccess;

    ImportSettings settings;
    if (command.isSet(maxPhoto.names().front()))
        settings.maxPhoto = parsePhotoLimit(command.value(maxPhoto.names().front()));
    // The first positional argument is the archive, so the sources start at index 1. The plan
    // needs only the paths and -r, which lets it come before the password prompt.
    const ImportPlan plan = PlanImport(command.positional().mid(1), command.isSet(recursive.names().front()),
                                       command.positional().front());

    OpenedArchive archive = UnlockArchive(command.positional().front(), command.parser());
    // After the password prompt, which handles its own Ctrl-C.
    const std::atomic<bool> &interrupted = CatchInterrupt();
    ImportBatch batch(archive.tree, archive.ref(), settings);
    ThrowOnError(batch.begin(WriterWait()), archive.fileName);
    // Loaded only once begin() has succeeded; the root, the folder lookup and the node count below
    // all read the tree after this.
    LoadTable(archive);
    archive.requireUndamaged();
    ArchiveNode *root = archive.root();
    // Without --to the value is empty, and FindNode takes an empty path as the root.
    ArchiveNode *folder = FindNode(root, command.value(to.names().front()));
    if (folder->isItem())
        throw UsageError(QCoreApplication::translate("AddCommand", "%1 is a file, not a folder").arg(ShownName(DisplayPath(folder, root))));
    // nodeCount() includes the root, so the message takes one off both the limit and the count: a
    // tree of 5 nodes is reported as holding 4.
    if (const qint64 over = NodesOverLimit(archive.tree.nodeCount(), static_cast<qint64>(plan.entries.size())); over > 0)
        throw UsageError(QCoreApplication::translate("AddCommand",
                                                     "an archive holds at most %1 files and folders besides its root; it has %2, "
                                                     "and these %3 would exceed that by %4")
                             .arg(MaxArchiveNodes - 1)
                             .arg(archive.tree.nodeCount() - 1)
                             .arg(plan.entries.size())
                             .arg(over));
    if (plan.totalBytes > FreeSpaceOfArchiveDisk(archive.fileName))
        throw UsageError(QCoreApplication::translate("AddCommand", "not enough disk space for the archive"));

    QStringList sourcePaths;
    for (const PlannedEntry &entry : plan.entries)
        if (!entry.folder)
            sourcePaths << entry.sourcePath;
    // Folders carry no contents, so only the files are announced, in the order in which the loop
    // adds them.
    batch.expectFiles(sourcePaths);
    const QString folderPath = NodePath(folder, root);
    ProgressMeter meter(plan.totalBytes);
    std::vector<ImportTarget> targets;  // per planned entry: where its contents go (folders only)
    std::vector<QString> storedPaths;   // per planned entry; empty when it was left out
    // In the order they happened; a note (`note` true) tells of what -q keeps quiet.
    struct Message {
        QString text;
        bool note;
    };
    std::vector<Message> messages;
    for (const QString &skipped : plan.skipped)
        messages.push_back({skipped, true});
    for (const QString &notAdded : plan.notAdded)
        messages.push_back({notAdded, false});
    int leftOut = 0;
    // Stays unset while all goes well. Each break out of the loop sets it first, and it alone
    // decides between rollback and commit.
    ArchiveError failure;
    for (const PlannedEntry &entry : plan.entries) {
        // Both lists grow before any break or continue, which keeps their indexes in step with the
        // plan. The destination folder is a placeholder that addFolder() overwrites for a folder;
        // the empty path stands until the entry has been added.
        targets.push_back(folder);
        storedPaths.emplace_back();
        // Catches an interrupt between entries; while a file is being added, progress.cancel hands
        // the same flag to the batch.
        if (interrupted) {
            failure = MakeArchiveError(ArchiveErrorCode::Cancelled, QString());
            break;
        }
        // A negative parent means the entry goes directly into the destination folder. Otherwise
        // it is an index into the plan, and the parent must come before its children, because the
        // lists reach only as far as the current entry.
        const ImportTarget parent = entry.parent < 0 ? ImportTarget(folder) : targets[static_cast<size_t>(entry.parent)];
        const QString parentPath = entry.parent < 0 ? folderPath : storedPaths[static_cast<size_t>(entry.parent)];
        QString name;
        if (entry.folder) {
            // The assignment inside the condition is intended: a folder that fails ends the whole
            // import, so no later entry can refer to a parent without a path.
            if ((failure = batch.addFolder(parent, entry.name, &targets.back(), &name)))
                break;
        } else {
            meter.setLabel(entry.sourcePath);
            int64_t reported = 0;
            ContentProgress progress;
            progress.cancel = &interrupted;
            // `done` is a running total for the file while the meter takes steps: totals of 100
            // and then 250 advance it by 100 and then 150.
            progress.onChunk = [&](int64_t done, int64_t) {
                meter.advance(done - reported);
                reported = done;
            };
            const ArchiveError error = batch.addFile(parent, entry.sourcePath, &name, progress);
            // Makes up the rest of the planned size, so that a file left out or ended early still
            // counts in full: with 1000 planned and 600 reported, 400 are added.
            meter.advance(entry.size - reported);
            // A failure that concerns this file alone is noted and the batch goes on. The stored
            // path stays empty, which keeps the file out of the lists of added entries.
            if (error && IsFileOnlyFailure(error.code)) {
                // The engine's reason names the file for the window's sake: once is enough.
                const QString reason = ShownName(error.message);
                messages.push_back({reason.startsWith(u'"' + ShownName(entry.sourcePath) + u'"')
                                        ? QCoreApplication::translate("AddCommand", "not added: %1").arg(reason)
                                        : QCoreApplication::translate("AddCommand", "%1: not added: %2").arg(ShownName(entry.sourcePath), reason),
                                    false});
                ++leftOut;
                continue;
            }
            if ((failure = error))
                break;
        }
        // `name` is the one the batch gave back, which may differ from the planned one. No slash
        // is put before it when the parent is the root, whose path is empty.
        storedPaths.back() = parentPath + (parentPath.isEmpty() ? QString() : QStringLiteral("/")) + name;
        // The planned name is compared, not the stored one, so a number added because the name was
        // taken does not by itself cause this note.
        if (StoredNameForFile(entry.name) != entry.name)
            messages.push_back({QCoreApplication::translate("AddCommand", "%1: stored as \"%2\", since a name cannot contain \\ / : * ? \" < > | "
                                               "or control characters")
                                    .arg(ShownName(entry.sourcePath), ShownName(name)),
                                true});
    }
    meter.finish();

    if (failure) {
        // The rollback comes before the message is built, since its result decides whether the
        // message may say that nothing was added.
        const ArchiveError undone = batch.rollback();
        const bool cancelled = failure.code == ArchiveErrorCode::Cancelled;
        const QString reason = cancelled ? QCoreApplication::translate("AddCommand", "interrupted") : failure.message;
        const QString message = undone ? QCoreApplication::translate("AddCommand", "%1; the archive could not be cut back: %2").arg(reason, undone.message)
                                       : QCoreApplication::translate("AddCommand", "%1; nothing was added").arg(reason);
        if (cancelled)
            throw CommandFailure(ExitInterrupted, message);
        // Keeps the code of the first failure and replaces only its text, which now also tells how
        // the rollback went.
        ThrowOnError(MakeArchiveError(failure.code, message), archive.fileName);
    }
    ThrowOnError(batch.commit(), archive.fileName);
    // Only now is anything added: a batch that fails takes every file back.
    for (size_t i = 0; i < plan.entries.size(); ++i) {
        if (!plan.entries[i].folder && !storedPaths[i].isEmpty())
            PrintDone(QCoreApplication::translate("AddCommand", "added %1 as /%2").arg(ShownName(plan.entries[i].sourcePath), ShownName(storedPaths[i])));
    }
    for (const Message &message : messages) {
        if (message.note)
            PrintNote(message.text);
        else
            PrintError(message.text);
    }
    // Lists folders as well as files, relative to the archive's root and without a leading slash.
    for (const QString &path : storedPaths)
        if (!path.isEmpty())
            PrintLine(ShownName(path, Channel::Stdout));
    // Folders are not counted, so that the total matches `leftOut`, which counts files only.
    const auto files = std::count_if(plan.entries.begin(), plan.entries.end(), [](const PlannedEntry &e) { return !e.folder; });
    // With 2 of 5 files left out the message adds that the others were added; with 5 of 5 there
    // are no others to mention.
    if (leftOut > 0)
        PrintError((leftOut < files ? QCoreApplication::translate("AddCommand", "%1 of %2 files could not be added; the others were")
                                    : QCoreApplication::translate("AddCommand", "%1 of %2 files could not be added"))
                       .arg(leftOut)
                       .arg(files));
    if (!plan.notAdded.isEmpty())
        PrintError(plan.notAdded.size() == 1 ? QCoreApplication::translate("AddCommand", "1 file or folder found in the folders could not be added")
                                             : QCoreApplication::translate("AddCommand", "%1 files or folders found in the folders could not be added")
                                                   .arg(plan.notAdded.size()));
    // Reports failure although the batch is committed, so a caller must not take this status to
    // mean that the archive is unchanged.
    return leftOut > 0 || !plan.notAdded.isEmpty() ? ExitFailure : ExitSuccess;
}

} // namespace arkelo::cli
