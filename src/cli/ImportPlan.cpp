#include "ImportPlan.h"

#include "Console.h"
#include "FolderListing.h"
#include "Terminal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace arkelo::cli {
namespace {

// The archive grows while it is imported and its journal comes and goes: neither can be added.
class ArchiveFiles {
public:
    explicit ArchiveFiles(const QString &archiveFileName)
        : m_archive(QFileInfo(archiveFileName).canonicalFilePath())
        , m_journal(m_archive + QStringLiteral("-journal"))
    {
    }

    bool contains(const QFileInfo &file) const
    {
        if (m_archive.isEmpty())
            return false;
        const QString canonical = file.canonicalFilePath();
        return canonical == m_archive || canonical == m_journal;
    }

private:
    QString m_archive;
    QString m_journal;
};

// A name that does not read back to its bytes cannot be reached through a QString path.
bool readsBack(const QByteArray &name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

// The entry on `path` whose name is not valid UTF-8, as the file system holds it, or nothing.
// Such a name comes in as an argument with U+FFFD for its bad bytes and so names no entry.
QByteArray undecodableNameOn(const QString &path)
{
    const QFileInfo entry(path);
    const QString folder = entry.path();
    if (folder == path)
        return {};
    if (!QFileInfo(folder).isDir())
        return undecodableNameOn(folder);
    for (const QByteArray &name : ListFolder(folder).names) {
        if (!readsBack(name) && QFile::decodeName(name) == entry.fileName())
            return QFile::encodeName(path.chopped(entry.fileName().size())) + name;
    }
    return {};
}

void planFolder(ImportPlan &plan, const QFileInfo &folder, const QString &name, int parent, const ArchiveFiles &archive)
{
    // QDir shows a folder it cannot read as empty and leaves out names that are not UTF-8.
    const FolderListing listing = ListFolder(folder.filePath());
    if (!listing.error.isEmpty()) {
        plan.notAdded << QCoreApplication::translate("ImportPlan", "%1: not added: cannot read the folder: %2")
                             .arg(ShownName(folder.filePath()), listing.error);
        return;
    }
    plan.entries.push_back({folder.filePath(), name, true, parent});
    const int self = static_cast<int>(plan.entries.size()) - 1;
    QFileInfoList children;
    for (const QByteArray &childName : listing.names) {
        if (readsBack(childName))
            children << QFileInfo(QDir(folder.filePath()), QFile::decodeName(childName));
        else
            plan.notAdded << QCoreApplication::translate("ImportPlan", "%1: not added: its name is not valid UTF-8")
                                 .arg(ShownRawName(QFile::encodeName(folder.filePath()) + '/' + childName));
    }
    // Folders first, each group by name.
    std::stable_sort(children.begin(), children.end(), [](const QFileInfo &a, const QFileInfo &b) {
        if (a.isDir() != b.isDir())
            return a.isDir();
        return a.fileName() < b.fileName();
    });
    for (const QFileInfo &child : children) {
        if (PathTooLong(child.filePath())) {
            plan.notAdded << QCoreApplication::translate("ImportPlan", "%1: not added: the path is too long").arg(ShownName(child.filePath()));
            continue;
        }
        // A link to a folder could lead back up the tree; devices and pipes have no content.
        if (child.isDir() && child.isSymLink())
            plan.skipped << QCoreApplication::translate("ImportPlan", "%1: skipped, a link to a folder").arg(ShownName(child.filePath()));
        else if (child.isDir())
            planFolder(plan, child, child.fileName(), self, archive);
        else if (child.isFile() && archive.contains(child))
            plan.skipped << QCoreApplication::translate("ImportPlan", "%1: skipped, the archive itself").arg(ShownName(child.filePath()));
        else if (child.isFile()) {
            plan.entries.push_back({child.filePath(), child.fileName(), false, self, child.size()});
            plan.totalBytes += child.size();
        } else
            plan.skipped << QCoreApplication::translate("ImportPlan", "%1: skipped, not a regular file").arg(ShownName(child.filePath()));
    }
}

} // namespace

ImportPlan PlanImport(const QStringList &paths, bool recursive, const QString &archiveFileName)
{
    ImportPlan plan;
    const ArchiveFiles archive(archiveFileName);
    for (const QString &path : paths) {
        const QFileInfo file(path);
        if (!file.exists() && PathTooLong(path))
            throw UsageError(QCoreApplication::translate("ImportPlan", "%1: the path is too long").arg(ShownName(path)));
        if (!file.exists()) {
            if (const QByteArray name = undecodableNameOn(path); !name.isEmpty())
                throw UsageError(QCoreApplication::translate("ImportPlan", "%1: cannot be added: its name is not valid UTF-8").arg(ShownRawName(name)));
            throw UsageError(QCoreApplication::translate("ImportPlan", "%1: no such file").arg(ShownName(path)));
        }
        if (file.isDir() && !recursive)
            throw UsageError(QCoreApplication::translate("ImportPlan", "%1: a folder; use -r to add it with everything below it").arg(ShownName(path)));
        if (file.isDir()) {
            // "." and "dir/.." still need a name for the folder they become.
            const QString name = QFileInfo(QDir::cleanPath(file.absoluteFilePath())).fileName();
            if (name.isEmpty())
                throw UsageError(QCoreApplication::translate("ImportPlan", "%1: the file system's root cannot be added").arg(ShownName(path)));
            planFolder(plan, QFileInfo(QDir::cleanPath(path)), name, -1, archive);
        } else if (file.isFile() && archive.contains(file)) {
            throw UsageError(QCoreApplication::translate("ImportPlan", "%1: the archive cannot be added to itself").arg(ShownName(path)));
        } else if (file.isFile()) {
            plan.entries.push_back({path, file.fileName(), false, -1, file.size()});
            plan.totalBytes += file.size();
        } else
            throw UsageError(QCoreApplication::translate("ImportPlan", "%1: not a regular file").arg(ShownName(path)));
    }
    return plan;
}

} // namespace arkelo::cli
