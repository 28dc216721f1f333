#pragma once

// How the window reports a change to the open archive that failed: the main window's
// commands and the import dialog show the same words.

#include <QString>

#include <functional>

class QWidget;

namespace arkelo {

class ArchiveTree;
struct ArchiveError;

// The reason shown for an error of a change to the archive: the program's own words for
// another writer (Busy) and a table changed meanwhile (ChangedOnDisk), else the engine's.
QString ArchiveErrorReason(const ArchiveError &error);

// For a table change that failed with `error` (none: nothing to do): `showDisk` first brings
// the window back to what the archive on disk holds and gives the words that say how; then
// the error box shows the archive's file name, the reason and those words. True when there
// was no error.
bool ReportTableChange(QWidget *owner, const ArchiveError &error, const QString &archiveFileName,
                       const std::function<QString()> &showDisk);

// SaveNodeTable. When it fails, `showDisk` first brings the window back to what the archive
// on disk holds (the tree's change is not there) and gives the words that say how; then the
// error box shows the archive's file name, the reason and those words. True when written.
bool SaveNodeTableOrReport(QWidget *owner, ArchiveTree &tree, const QString &archiveFileName,
                           const std::function<QString()> &showDisk);

} // namespace arkelo
