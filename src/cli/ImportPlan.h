#pragma once

// What `lkbx add` will put into the archive, worked out before the archive is touched: the
// files named on the command line and, with -r, each folder named with everything below it,
// in pre-order (a folder before its contents, folders before files, names in order).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace arkelo::cli {

struct PlannedEntry {
    QString sourcePath;
    QString name;  // the file's or folder's own name
    bool folder = false;
    int parent = -1;  // index of the planned folder it goes into; -1 for the target folder
    int64_t size = 0; // a file's size when planned
};

struct ImportPlan {
    std::vector<PlannedEntry> entries;
    int64_t totalBytes = 0;
    QStringList skipped;  // notes on what a folder held that cannot be added (links to folders, devices)
    // Notes on what a folder held that should have been added but cannot be reached: a name
    // that is not valid UTF-8, a path too long, a folder that cannot be read. These fail the command.
    QStringList notAdded;
};

// Throws a usage error for a missing path (saying so when it is too long or a name on it is
// not valid UTF-8), a folder without `recursive`, a path named on the command line that is
// neither a regular file nor a folder, or the archive itself (which, found inside a folder,
// is skipped with a note).
ImportPlan PlanImport(const QStringList &paths, bool recursive, const QString &archiveFileName);

} // namespace arkelo::cli
