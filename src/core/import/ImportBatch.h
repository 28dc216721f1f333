#pragma once

// An import batch: files appended to an archive all or nothing, as one ArchiveChange. The
// batch takes the archive's writer lock, journals its length, appends each file's regions
// at the end, and keeps the new nodes aside. commit() makes the regions durable, adds the
// nodes to the tree and rewrites the node table; rollback() (or destroying an uncommitted
// batch) cuts the file back to its length before the batch and leaves the node table alone,
// so the archive is byte for byte as before. A crash at any moment leaves the same choice:
// the next opener rolls the batch back unless it was committed.
//
// Each file is imported as its kind asks (ImportItem): a photo with its thumbnail, video and
// audio with their length and first-frame pictures, any other file as content alone.

#include "ImportItem.h"
#include "core/archive/ArchiveChange.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/ArchiveRef.h"
#include "core/archive/ArchiveTree.h"
#include "core/archive/NameRules.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace arkelo {

// Where a batch puts a file or a folder: a folder (or the root) of the tree, or a folder the
// batch itself made, which joins the tree only at commit.
struct ImportTarget {
    ImportTarget(ArchiveNode *folder) : node(folder) {}  // NOLINT: a tree folder is a target as it is
    static ImportTarget newFolder(int index) { ImportTarget target(nullptr); target.pending = index; return target; }

    ArchiveNode *node = nullptr;
    int pending = -1;  // index of the batch's own folder when node is null

    auto operator<=>(const ImportTarget &) const = default;
};

class ImportBatch {
public:
    ImportBatch(ArchiveTree &tree, const ArchiveRef &archive, const ImportSettings &settings = {});
    ~ImportBatch();
    ImportBatch(const ImportBatch &) = delete;
    ImportBatch &operator=(const ImportBatch &) = delete;

    // Takes the writer lock (Busy when another program keeps it past `wait`), checks that the
    // table is still the one the tree holds (ChangedOnDisk otherwise; a tree not loaded yet
    // is loaded after begin(), under the lock) and remembers the archive's length. Refuses a file shorter than the node table area, since items are
    // only ever appended after it.
    ArchiveError begin(const LockWait &wait = {});

    // Imports one file into the folder `parent` (the root or a folder of the tree) under
    // MakeUniqueName of its StoredNameForFile, unique against the folder's children and the files
    // this batch already put there. `storedName` receives the name. Refused with
    // TooManyNodes when the tree and the batch together would exceed MaxArchiveNodes, and
    // with NameTooLong for a name of more than 264 characters. When IsFileOnlyFailure(code)
    // holds for the error, only this file failed and the batch can go on; after any other
    // error it should be rolled back.
    ArchiveError addFile(ImportTarget parent, const QString &sourcePath, QString *storedName = nullptr,
                         const ContentProgress &progress = {});

    // Files that are to be added next, in order (after begin()): the photos among them are
    // prepared ahead on every core. Adding files in another order, or others, only costs the
    // time saved.
    void expectFiles(const QStringList &sourcePaths);

    // Makes a folder `name` in `parent` (named like a file: StoredNameForFile, then unique),
    // for the files of a folder tree. `created` receives the target for its contents.
    ArchiveError addFolder(ImportTarget parent, const QString &name, ImportTarget *created,
                           QString *storedName = nullptr);

    // Adds the imported nodes to the tree (each folder's in the order they were added) and
    // rewrites the node table. After an error the archive is as before the batch (rolled
    // back now, or by its next opener) and the nodes are in the tree, as the tree of a
    // failed save keeps its change.
    ArchiveError commit();

    // Cuts the archive back to its length before the batch. Does nothing after commit().
    ArchiveError rollback();

    int pendingCount() const { return static_cast<int>(m_pending.size()); }
    int64_t lengthBefore() const { return m_change.lengthBefore(); }

private:
    struct Pending {
        ImportTarget parent;
        QString name;
        TFileInfo info;
    };
    ArchiveError checkTarget(ImportTarget parent) const;
    // ShortFile when an item's region ends past `length`, the archive's length.
    ArchiveError regionPastTheEnd(int64_t length) const;
    TakenNames &takenNamesOf(ImportTarget parent);

    ArchiveTree &m_tree;
    std::shared_ptr<const ArchiveKeys> m_keys;
    ArchiveChange m_change;
    ImportSettings m_settings;
    std::unique_ptr<ItemImporter> m_importer;
    bool m_regionsChecked = false;  // regionPastTheEnd() found nothing
    std::vector<Pending> m_pending;
    std::map<ImportTarget, TakenNames> m_taken;
    bool m_finished = false;
};

// Bytes free to the user on the volume that holds `path`; -1 when it cannot be told.
int64_t FreeSpaceOfArchiveDisk(const QString &path);

} // namespace arkelo
