#pragma once

// How the window reports a change to the open archive that failed: the main window's
// commands and the import dialog show the same words.

#include <QString>

class QWidget;

namespace arkelo {

class ArchiveTree;
struct ArchiveError;

// The reason shown for an error of a change to the archive: the program's own words for
// another writer (Busy) and a table changed meanwhile (ChangedOnDisk), else the engine's.
QString ArchiveErrorReason(const ArchiveError &error);

// SaveNodeTable, and when it fails the error box with the archive's file name and the
// reason; the tree in memory keeps its change either way. True when written.
bool SaveNodeTableOrReport(QWidget *owner, ArchiveTree &tree, const QString &archiveFileName);

} // namespace arkelo
