#include "ArchivePaths.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "OpenArchive.h"
#include "ProgressMeter.h"
#include "Terminal.h"

#include "core/import/ImportBatch.h"
#include "core/archive/ItemKinds.h"

#include <QFileInfo>

namespace arkelo::cli {
namespace {

// Refuses what the batch would refuse anyway, before the archive is touched: a missing
// file, a directory, and the kinds this build cannot import yet. Returns the total size.
int64_t checkSources(const QStringList &files)
{
    int64_t total = 0;
    for (const QString &path : files) {
        const QFileInfo file(path);
        if (!file.exists())
            throw UsageError(QStringLiteral("%1: no such file").arg(ShownName(path)));
        if (!file.isFile())
            throw UsageError(QStringLiteral("%1: not a regular file").arg(ShownName(path)));
        const ItemKind kind = ItemKindForFileName(file.fileName());
        if (kind == ItemKind::Photo || kind == ItemKind::Video || kind == ItemKind::Audio)
            throw UsageError(QStringLiteral("%1: photo, video and audio import is not available yet; only text and "
                                            "other files can be added")
                                 .arg(ShownName(path)));
        total += file.size();
    }
    return total;
}

} // namespace

int RunAdd(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("add ARCHIVE FILE... [--to PATH]"),
                        QStringLiteral("Encrypts the files into the folder at PATH (the root when omitted), after "
                                       "its existing entries.\nA name already taken there gets \" (1)\", \" (2)\" ... "
                                       "before its extension, and \\ / : * ? \" < > | and control\ncharacters "
                                       "become _; the stored paths are printed.\nAll or nothing: after "
                                       "an error or Ctrl-C the archive is exactly as it was before.\nPhoto, video "
                                       "and audio files are refused for now."));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Folder inside the archive to add to."),
                                QStringLiteral("PATH"));
    command.addOption(to);
    command.addPasswordOption();
    if (!command.parse(arguments, 2, -1))
        return ExitSuccess;

    const QStringList files = command.positional().mid(1);
    const int64_t totalBytes = checkSources(files);

    OpenedArchive archive = UnlockArchive(command.positional().front(), command.parser());
    // After the password prompt, which handles its own Ctrl-C.
    const std::atomic<bool> &interrupted = CatchInterrupt();
    ImportBatch batch(archive.tree, archive.fileName, archive.password.text());
    ThrowOnError(batch.begin(WriterWait()), archive.fileName);
    LoadTable(archive);
    archive.requireWholeTable();
    ArchiveNode *root = archive.root();
    ArchiveNode *folder = FindNode(root, command.value(to.names().front()));
    if (folder->isItem())
        throw UsageError(QStringLiteral("%1 is a file, not a folder").arg(ShownName(DisplayPath(folder, root))));
    if (const qint64 over = NodesOverLimit(archive.tree.nodeCount(), files.size()); over > 0)
        throw UsageError(QStringLiteral("an archive cannot hold more than %1 files; these would exceed it by %2")
                             .arg(MaxArchiveNodes)
                             .arg(over));
    if (totalBytes > FreeSpaceOfArchiveDisk(archive.fileName))
        throw UsageError(QStringLiteral("not enough disk space for the archive"));

    ProgressMeter meter(totalBytes);
    QStringList stored;
    QStringList renamed;
    ArchiveError failure;
    for (const QString &path : files) {
        if (interrupted) {
            failure = MakeArchiveError(ArchiveErrorCode::Cancelled, QString());
            break;
        }
        meter.setLabel(path);
        int64_t reported = 0;
        ContentProgress progress;
        progress.cancel = &interrupted;
        progress.onChunk = [&](int64_t done, int64_t) {
            meter.advance(done - reported);
            reported = done;
        };
        QString name;
        if ((failure = batch.addFile(folder, path, &name, progress)))
            break;
        stored << NodePath(folder, root) + (folder == root ? QString() : QStringLiteral("/")) + name;
        const QString fileName = QFileInfo(path).fileName();
        if (StoredNameForFile(fileName) != fileName)
            renamed << QStringLiteral("%1: stored as \"%2\", since a name cannot contain \\ / : * ? \" < > | or "
                                      "control characters")
                           .arg(ShownName(path), ShownName(name));
    }
    meter.finish();

    if (failure) {
        const ArchiveError undone = batch.rollback();
        const QString outcome = undone ? QStringLiteral("; the archive could not be cut back: ") + undone.message
                                       : QStringLiteral("; nothing was added");
        if (failure.code == ArchiveErrorCode::Cancelled)
            throw CommandFailure(ExitInterrupted, QStringLiteral("interrupted") + outcome);
        ThrowOnError(MakeArchiveError(failure.code, failure.message + outcome), archive.fileName);
    }
    ThrowOnError(batch.commit(), archive.fileName);
    for (const QString &message : renamed)
        PrintError(message);
    for (const QString &path : stored)
        PrintLine(ShownName(path, Channel::Stdout));
    return ExitSuccess;
}

} // namespace arkelo::cli
