/*
 * Gathers new files and folders for an archive and makes them part of it in one step. begin()
 * opens the change and has to succeed first; addFile() then appends content to the file while
 * addFolder() only makes a record, and both put their nodes in m_pending. The tree stays untouched
 * until commit() moves those nodes into it and saves the table. m_finished closes the batch after
 * commit() or rollback(), and m_taken keeps names unique within each target folder.
 */
#include "ImportBatch.h"

#include "core/archive/EngineErrors.h"
#include "core/archive/ItemKinds.h"
#include "core/archive/NodeName.h"
#include "core/archive/NodeTable.h"

#include <QFileInfo>
#include <QStorageInfo>

#include <utility>

namespace arkelo {

// Only stores its arguments; the change is not opened before begin(). The tree is held by
// reference and must outlive the batch.
ImportBatch::ImportBatch(ArchiveTree &tree, const ArchiveRef &archive, const ImportSettings &settings)
    : m_tree(tree)
    , m_keys(archive.keys)
    , m_change(archive.fileName)
    , m_settings(settings)
{
}

// A destructor cannot report an error, so the result is dropped. After commit() or an explicit
// rollback() the call does nothing.
ImportBatch::~ImportBatch()
{
    (void)rollback();
}

ArchiveError ImportBatch::begin(const LockWait &wait)
{
    if (ArchiveError error = m_change.begin(wait))
        return error;
    // From here the change is open, so whatever is thrown has to be caught, undone and returned as
    // an ordinary error.
    try {
        // Content is appended from the first file on, and a rollback cuts it off only with
        // the journal's length in place.
        if (ArchiveError error = m_change.awaitJournal())
            throw ArchiveFailure{error};
        const int64_t length = m_change.lengthBefore();
        if (length < DataStartPosition)
            Fail(ArchiveErrorCode::ShortFile,
                 QStringLiteral("the archive is %1 bytes long, shorter than its %2-byte node table area").arg(length).arg(DataStartPosition));
        // A tree that is not loaded yet has no fingerprint, and the comparison is skipped.
        if (m_tree.tableFingerprint() && *m_tree.tableFingerprint() != ReadTableFingerprint(m_change.archive()))
            Fail(ArchiveErrorCode::ChangedOnDisk,
                 QStringLiteral("the archive was changed by another program since it was opened; reopen it and add the files again"));
        // Created last, after all checks, so that expectFiles() can take its presence as the sign
        // that begin() succeeded.
        m_importer = std::make_unique<ItemImporter>(m_keys, m_settings);
        return {};
    } catch (...) {
        // The original error is kept before the rollback, whose own result is dropped so that it
        // cannot hide the cause.
        ArchiveError error = ErrorFromCurrentException();
        (void)m_change.rollback();
        return error;
    }
}

ArchiveError ImportBatch::regionPastTheEnd(int64_t length) const
{
    // New content goes at the file's end. In a file cut short, an item's region reaches
    // past that end, and new content there would be read as the rest of that item.
    for (const ArchiveNode *node : m_tree.preOrder()) {
        if (!node->isItem())
            continue;
        const TFileInfo &info = node->info();
        const std::pair<int64_t, int64_t> regions[] = {{info.FilePostion, info.FileEncryptSize},
                                                       {info.ThumbPostion, info.ThumbEncryptSize},
                                                       {info.VideoPhotoPostion, info.VideoPhotoEncryptSize}};
        for (const auto &[position, size] : regions)
            if (position >= 0 && size > 0 && position > length - size)
                return MakeArchiveError(ArchiveErrorCode::ShortFile,
                                        QStringLiteral("\"%1\" lies past the end of the file (%2 bytes): the archive was "
                                                       "cut short")
                                            .arg(node->name())
                                            .arg(length));
    }
    return {};
}

// The tree's children are read once, at the first use of a folder; after that addFile() and
// addFolder() add their names themselves. A folder made by this batch has no node and starts
// empty. The reference stays valid while other folders are added, since std::map does not move its
// elements.
TakenNames &ImportBatch::takenNamesOf(ImportTarget parent)
{
    auto [it, inserted] = m_taken.try_emplace(parent);
    if (inserted && parent.node)
        for (int i = 0; i < parent.node->childCount(); ++i)
            it->second.add(parent.node->child(i)->name());
    return it->second;
}

// The checks shared by addFile() and addFolder(), made before either changes anything.
ArchiveError ImportBatch::checkTarget(ImportTarget parent) const
{
    if (!m_change.inProgress() || m_finished)
        return MakeArchiveError(ArchiveErrorCode::FileSystem, QStringLiteral("the import batch is not open"));
    // A target without a node has to be an index into m_pending whose record is a folder: with
    // three pending entries 0 to 2 are in range, and the default -1 is refused.
    const bool folder = parent.node ? !parent.node->isItem()
                                    : parent.pending >= 0 && parent.pending < pendingCount()
                                          && m_pending[static_cast<size_t>(parent.pending)].info.ImageIndex
                                                 == static_cast<int32_t>(ItemKind::Folder);
    if (!folder)
        return MakeArchiveError(ArchiveErrorCode::Unsupported, QStringLiteral("items can only be added to the root or a folder"));
    // Pending nodes count as well, because they join the tree only at commit; the 1 is the node
    // about to be added.
    if (NodesOverLimit(m_tree.nodeCount() + pendingCount(), 1) > 0)
        return MakeArchiveError(ArchiveErrorCode::TooManyNodes,
                                QStringLiteral("the archive cannot hold more than %1 nodes").arg(MaxArchiveNodes));
    return {};
}

ArchiveError ImportBatch::addFile(ImportTarget parent, const QString &sourcePath, QString *storedName, const ContentProgress &progress)
{
    if (ArchiveError error = checkTarget(parent))
        return error;
    const QString fileName = QFileInfo(sourcePath).fileName();
    TakenNames &taken = takenNamesOf(parent);
    const QString name = MakeUniqueName(StoredNameForFile(fileName), taken);
    TFileInfo info = NewItemRecord(ItemKindForFileName(fileName));
    // The name is encoded before any content is appended, so a name that cannot be stored fails
    // without touching the archive.
    if (ArchiveError error = EncodeNodeName(name, info, *m_keys))
        return MakeArchiveError(error.code, QStringLiteral("\"%1\": ").arg(sourcePath) + error.message);
    // The tree may be loaded after begin(), under the lock; it is looked at before the
    // first append.
    if (!m_regionsChecked) {
        if (ArchiveError error = regionPastTheEnd(m_change.lengthBefore()))
            return error;
        // Only success is remembered: the tree is walked once per batch, but after a failure the
        // next addFile() checks again and is refused again.
        m_regionsChecked = true;
    }
    if (ArchiveError error = m_importer->EncryptFromFile256(m_change.archive(), sourcePath, info, progress))
        return error;
    // The name and the node are recorded only once the content is in, so a failed file leaves its
    // name free and no node behind. The record is copied after the importer has worked on it.
    taken.add(name);
    m_pending.push_back({parent, name, info});
    if (storedName)
        *storedName = name;
    return {};
}

void ImportBatch::expectFiles(const QStringList &sourcePaths)
{
    if (!m_importer)
        return;
    // The photos keep the order of the given list, which is the order they are expected to be
    // added in.
    QStringList photos;
    for (const QString &path : sourcePaths)
        if (ItemKindForFileName(QFileInfo(path).fileName()) == ItemKind::Photo)
            photos << path;
    m_importer->expectPhotos(photos);
}

// Appends nothing to the archive; the folder exists only in m_pending until commit().
ArchiveError ImportBatch::addFolder(ImportTarget parent, const QString &name, ImportTarget *created, QString *storedName)
{
    if (ArchiveError error = checkTarget(parent))
        return error;
    TakenNames &taken = takenNamesOf(parent);
    const QString unique = MakeUniqueName(StoredNameForFile(name), taken);
    TFileInfo info = NewFolderRecord();
    if (ArchiveError error = EncodeNodeName(unique, info, *m_keys))
        return MakeArchiveError(error.code, QStringLiteral("folder \"%1\": ").arg(name) + error.message);
    taken.add(unique);
    m_pending.push_back({parent, unique, info});
    // The folder was just pushed, so its index is the last one: with four entries pending before
    // the call it becomes 4. Entries are not removed from m_pending, so the index holds for the
    // whole batch.
    if (created)
        *created = ImportTarget::newFolder(pendingCount() - 1);
    if (storedName)
        *storedName = unique;
    return {};
}

ArchiveError ImportBatch::commit()
{
    if (!m_change.inProgress() || m_finished)
        return MakeArchiveError(ArchiveErrorCode::FileSystem, QStringLiteral("the import batch is not open"));
    // Set before the tree changes, so that neither a later rollback() nor the destructor starts a
    // rollback of its own, even when the save fails.
    m_finished = true;
    // A batch's own folder always comes before its contents, so it is in the tree by then.
    std::vector<ArchiveNode *> added;
    added.reserve(m_pending.size());
    for (const Pending &p : m_pending) {
        // `added` runs parallel to m_pending: if entry 0 is a new folder and entry 1 a file with
        // parent.pending 0, the file goes under added[0].
        ArchiveNode *parent = p.parent.node ? p.parent.node : added[static_cast<size_t>(p.parent.pending)];
        added.push_back(m_tree.addNode(parent, p.name, p.info));
    }
    return SaveNodeTable(m_tree, m_change);
}

// A second call, or one after commit(), reports success without touching the file. Setting
// m_finished first also makes later additions fail in checkTarget().
ArchiveError ImportBatch::rollback()
{
    if (m_finished)
        return {};
    m_finished = true;
    return m_change.rollback();
}

int64_t FreeSpaceOfArchiveDisk(const QString &path)
{
    // Asks about the containing folder, so the archive file itself need not exist yet. The -1 for
    // an unknown volume stays distinct from 0, a full disk.
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

} // namespace arkelo
