/*
 * Imports files into an archive in two stages. addFile has a file's content written to the archive
 * straight away but only queues its record; commit then moves the queued records into the tree and
 * saves the node table. The tree is untouched until then, so rollback has only to cut the file
 * back to the length that begin noted. begin must succeed first, and a commit or rollback of an
 * open batch ends it for good.
 */
#include "ImportBatch.h"

#include "ArchiveIo.h"
#include "ItemKinds.h"
#include "NodeName.h"
#include "NodeTable.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace arkelo {

using archive_detail::Fail;
using archive_detail::LocalPath;

ImportBatch::ImportBatch(ArchiveTree &tree, const QString &archiveFileName, const QString &password)
    : m_tree(tree)
    , m_archiveFileName(archiveFileName)
    , m_password(password.constData(), password.size())  // unshared, so that it can be wiped
{
}

// A batch dropped without commit is undone here, with any error lost; after commit the rollback
// does nothing.
ImportBatch::~ImportBatch()
{
    (void)rollback();
    archive_detail::WipeUnsharedString(m_password);
}

ArchiveError ImportBatch::begin()
{
    try {
        m_archive = std::make_unique<FileStream>(LocalPath(m_archiveFileName), FileStream::Mode::ReadWrite);
        const int64_t length = m_archive->size();
        if (length < DataStartPosition)
            Fail(ArchiveErrorCode::ShortFile,
                 QStringLiteral("the archive is %1 bytes long, shorter than its %2-byte node table area").arg(length).arg(DataStartPosition));
        m_lengthBefore = length;
        m_writer = std::make_unique<ContentWriter>(m_password);
        return {};
    } catch (...) {
        // With the stream gone, addFile and commit refuse to run and rollback leaves the file
        // alone.
        m_archive.reset();
        return archive_detail::CurrentExceptionAsError();
    }
}

TakenNames &ImportBatch::takenNamesOf(ArchiveNode *parent)
{
    // The tree's names are read once per parent. Later ones come from addFile, so two files of the
    // same name in one batch see each other before either is in the tree.
    auto [it, inserted] = m_taken.try_emplace(parent);
    if (inserted)
        for (int i = 0; i < parent->childCount(); ++i)
            it->second.add(parent->child(i)->name());
    return it->second;
}

ArchiveError ImportBatch::addFile(ArchiveNode *parent, const QString &sourcePath, QString *storedName, const ContentProgress &progress)
{
    if (!m_archive || m_finished)
        return MakeArchiveError(ArchiveErrorCode::FileSystem, QStringLiteral("the import batch is not open"));
    if (!parent || parent->isItem())
        return MakeArchiveError(ArchiveErrorCode::Unsupported, QStringLiteral("items can only be added to the root or a folder"));
    // Queued records count too: with 10 nodes and 3 pending, the new one must fit on top of 13.
    if (NodesOverLimit(m_tree.nodeCount() + pendingCount(), 1) > 0)
        return MakeArchiveError(ArchiveErrorCode::TooManyNodes,
                                QStringLiteral("the archive cannot hold more than %1 nodes").arg(MaxArchiveNodes));
    const QString fileName = QFileInfo(sourcePath).fileName();
    const ItemKind kind = ItemKindForFileName(fileName);
    if (kind != ItemKind::Text && kind != ItemKind::Other)
        return MakeArchiveError(ArchiveErrorCode::Unsupported,
                                QStringLiteral("\"%1\": importing photos, video and audio is not available yet").arg(sourcePath));

    TakenNames &taken = takenNamesOf(parent);
    const QString name = MakeUniqueName(StoredNameForFile(fileName), taken);
    TFileInfo info = NewItemRecord(kind);
    if (ArchiveError error = EncodeNodeName(name, info, m_password))
        return MakeArchiveError(error.code, QStringLiteral("\"%1\": ").arg(sourcePath) + error.message);
    if (ArchiveError error = m_writer->append(*m_archive, sourcePath, info, progress))
        return error;
    // Reached only once the content is written, so a failed file neither takes its name nor gets a
    // record.
    taken.add(name);
    m_pending.push_back({parent, name, info});
    if (storedName)
        *storedName = name;
    return {};
}

ArchiveError ImportBatch::commit()
{
    if (!m_archive || m_finished)
        return MakeArchiveError(ArchiveErrorCode::FileSystem, QStringLiteral("the import batch is not open"));
    // Set before the save, so that even if it fails the destructor will not cut off content the
    // tree now refers to.
    m_finished = true;
    m_archive.reset();
    for (const Pending &p : m_pending)
        m_tree.addNode(p.parent, p.name, p.info);
    return SaveNodeTable(m_tree, m_archiveFileName);
}

ArchiveError ImportBatch::rollback()
{
    if (!m_archive || m_finished)
        return {};
    m_finished = true;
    try {
        m_archive->setSize(m_lengthBefore);
        m_archive.reset();
        return {};
    } catch (...) {
        // No second attempt follows a failed cut, as the batch is already finished.
        m_archive.reset();
        return archive_detail::CurrentExceptionAsError();
    }
}

int64_t FreeSpaceOfArchiveDisk(const QString &path)
{
    // The folder is asked, so the archive itself need not exist yet; -1 means unknown, unlike 0
    // for a full disk.
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

} // namespace arkelo
