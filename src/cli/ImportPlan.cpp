#include "ImportPlan.h"

#include "Console.h"
#include "Terminal.h"

#include <QDir>
#include <QFileInfo>

namespace arkelo::cli {
namespace {

// The archive grows while it is imported; its journal comes and goes.
bool isArchiveOrJournal(const QFileInfo &file, const QString &archiveFileName)
{
    const QString canonical = file.canonicalFilePath();
    const QString archive = QFileInfo(archiveFileName).canonicalFilePath();
    return !archive.isEmpty() && (canonical == archive || canonical == archive + QStringLiteral("-journal"));
}

void planFolder(ImportPlan &plan, const QFileInfo &folder, const QString &name, int parent, const QString &archiveFileName)
{
    plan.entries.push_back({folder.filePath(), name, true, parent});
    const int self = static_cast<int>(plan.entries.size()) - 1;
    const QFileInfoList children = QDir(folder.filePath())
                                       .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                      QDir::Name | QDir::DirsFirst);
    for (const QFileInfo &child : children) {
        // A link to a folder could lead back up the tree; devices and pipes have no content.
        if (child.isDir() && child.isSymLink())
            plan.skipped << QStringLiteral("%1: skipped, a link to a folder").arg(ShownName(child.filePath()));
        else if (child.isDir())
            planFolder(plan, child, child.fileName(), self, archiveFileName);
        else if (child.isFile() && isArchiveOrJournal(child, archiveFileName))
            plan.skipped << QStringLiteral("%1: skipped, the archive itself").arg(ShownName(child.filePath()));
        else if (child.isFile()) {
            plan.entries.push_back({child.filePath(), child.fileName(), false, self});
            plan.totalBytes += child.size();
        } else
            plan.skipped << QStringLiteral("%1: skipped, not a regular file").arg(ShownName(child.filePath()));
    }
}

} // namespace

ImportPlan PlanImport(const QStringList &paths, bool recursive, const QString &archiveFileName)
{
    ImportPlan plan;
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (!file.exists())
            throw UsageError(QStringLiteral("%1: no such file").arg(ShownName(path)));
        if (file.isDir() && !recursive)
            throw UsageError(QStringLiteral("%1: a folder; use -r to add it with everything below it").arg(ShownName(path)));
        if (file.isDir()) {
            // "." and "dir/.." still need a name for the folder they become.
            const QString name = QFileInfo(QDir::cleanPath(file.absoluteFilePath())).fileName();
            if (name.isEmpty())
                throw UsageError(QStringLiteral("%1: the file system's root cannot be added").arg(ShownName(path)));
            planFolder(plan, QFileInfo(QDir::cleanPath(path)), name, -1, archiveFileName);
        } else if (file.isFile() && isArchiveOrJournal(file, archiveFileName)) {
            throw UsageError(QStringLiteral("%1: the archive cannot be added to itself").arg(ShownName(path)));
        } else if (file.isFile()) {
            plan.entries.push_back({path, file.fileName(), false, -1});
            plan.totalBytes += file.size();
        } else
            throw UsageError(QStringLiteral("%1: not a regular file").arg(ShownName(path)));
    }
    return plan;
}

} // namespace arkelo::cli
