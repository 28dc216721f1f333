/*
 * Checks a whole archive and gathers what it finds in a VerifyReport instead of stopping at the
 * first fault. The header and node table come first, since the tree they yield drives the rest.
 * Then one pre-order walk names each node, reads both pictures of each item and decrypts its
 * content into a stream that discards it, for the sake of the checksum. Only an empty tree, a
 * cancellation or an exception ends the run early, and the report then keeps the problems listed
 * so far.
 */
#include "VerifyArchive.h"

#include "ArchiveFile.h"
#include "EngineErrors.h"
#include "ItemContent.h"
#include "NodeTable.h"

#include <QByteArray>
#include <QHash>

namespace arkelo {


namespace {

// A stream that keeps nothing: content is decrypted only for its checksum.
class DiscardStream final : public Stream {
public:
    int64_t read(void *, int64_t) override { return 0; }
    int64_t write(const void *, int64_t count) override
    {
        // The full count is reported as written, because a caller that compares the two, as
        // processStream in AES.cpp does, would take less for a write error.
        m_position += std::max<int64_t>(count, 0);
        return std::max<int64_t>(count, 0);
    }
    int64_t position() const override { return m_position; }
    void setPosition(int64_t position) override { m_position = position; }
    int64_t size() const override { return m_position; }
    void setSize(int64_t) override {}

private:
    int64_t m_position = 0;
};

// Pads to eight lowercase digits, so 0x1A2B becomes "00001a2b".
QString hex32(uint32_t value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

} // namespace

VerifyReport VerifyArchive(const ArchiveRef &archive, const ContentProgress &progress)
{
    const QString &archiveFileName = archive.fileName;
    VerifyReport report;
    auto problem = [&](int record, const QString &path, ArchiveErrorCode code, const QString &message) {
        report.problems.push_back({record, path, code, message});
    };

    TArchiveHeader header{};
    if (ReadArchiveHeader(archiveFileName, header).ok() && !HasArchiveSignature(header))
        problem(-1, QString(), ArchiveErrorCode::DamagedHeader, QStringLiteral("header: the Signature is not an archive's"));
    ArchiveTree tree;
    const NodeTableLoad load = LoadNodeTable(tree, archive);
    if (!load.ok())
        problem(-1, QString(), load.error.code, QStringLiteral("node table: ") + load.error.message);
    // Whatever nodes the tree holds are still checked below.
    if (load.stoppedAtRecord >= 0)
        problem(load.stoppedAtRecord, QString(), ArchiveErrorCode::DamagedRecord,
                QStringLiteral("node %1: Level jumps by more than one; this record and the rest of the table are ignored")
                    .arg(load.stoppedAtRecord));
    report.nodes = tree.nodeCount();
    if (tree.isEmpty()) {
        // A failed load has already been listed above, so the empty tree is reported only when the
        // load itself gave no error.
        if (load.ok())
            problem(-1, QString(), ArchiveErrorCode::DamagedHeader,
                    QStringLiteral("header: NodeCount %1 leaves no root; an archive holds at least its root")
                        .arg(RecordCountOf(header)));
        return report;
    }

    try {
        // If the file cannot be opened, the exception ends up in the handler below and becomes a
        // problem of the file as a whole.
        const FileStream file(LocalPath(archiveFileName), FileStream::Mode::ReadOnly);
        const int64_t fileSize = file.size();
        if (fileSize < DataStartPosition)
            problem(-1, QString(), ArchiveErrorCode::ShortFile,
                    QStringLiteral("the file is %1 bytes long, shorter than its %2-byte node table area").arg(fileSize).arg(DataStartPosition));

        // Summed before the first item, so that every progress call gets the same end value.
        int64_t total = 0;
        for (int i = 0; i < tree.topLevelCount(); ++i)
            TotalEncryptSize(tree.topLevel(i), total);
        int64_t done = 0;

        // Pre-order visits a parent before its children, so a container's path is stored by the
        // time they need it. The root stores an empty path, its child "a" gets "a", and a child
        // "b" of that gets "a/b".
        QHash<const ArchiveNode *, QString> paths;
        int record = 0;
        for (ArchiveNode *node : tree.preOrder()) {
            // Taken before the container branch leaves the loop body, since containers occupy
            // record numbers too.
            const int index = record++;
            const ArchiveNode *parent = node->parent();
            // Paths are names below the root; the root itself and other top-level nodes have none.
            const QString path = !parent ? QString()
                                 : paths.value(parent).isEmpty() ? node->name()
                                                                  : paths.value(parent) + u'/' + node->name();
            // An unknown kind does not end the node's checks: unless it counts as a container, its
            // pictures and content are tested as well.
            if (!IsKnownImageIndex(node->imageIndex()))
                problem(index, path, ArchiveErrorCode::DamagedRecord,
                        QStringLiteral("kind (ImageIndex) %1 is not 0 to 6").arg(node->imageIndex()));
            if (node->isContainer()) {
                paths.insert(node, path);
                continue;
            }
            const TFileInfo &info = node->info();
            QByteArray picture;
            // The picture bytes go unused; only the error matters. Each failure is listed
            // separately, so one item can have several entries.
            if (ArchiveError error = ReadItemThumbnail(archive, info, picture))
                problem(index, path, error.code, error.message);
            if (ArchiveError error = ReadItemPreviewPicture(archive, info, picture))
                problem(index, path, error.code, error.message);

            DiscardStream sink;
            ContentProgress itemProgress;
            itemProgress.cancel = progress.cancel;
            if (progress.onChunk)
                itemProgress.onChunk = [&](int64_t written, int64_t) {
                    // ContentRegionSize turns the written count into the encrypted size that
                    // `total` is measured in, and the minimum keeps an item from reporting more
                    // than its recorded share.
                    progress.onChunk(done + std::min(ContentRegionSize(written), info.FileEncryptSize), total);
                };
            const ContentDecryption content = DecryptItemContent(file, sink, *archive.keys, info, itemProgress);
            // The interrupted item is not counted in `items`. The flag makes ok() false even when
            // no problem was found.
            if (content.error.code == ArchiveErrorCode::Cancelled) {
                report.cancelled = true;
                return report;
            }
            // The checksum is judged only after a decryption without error, so an item gets one
            // content entry at most.
            if (!content.ok())
                problem(index, path, content.error.code, QStringLiteral("content: ") + content.error.message);
            else if (!content.crcMatches)
                problem(index, path, ArchiveErrorCode::CrcMismatch,
                        QStringLiteral("content: CRC-32 %1, recorded %2").arg(hex32(content.crc32), hex32(info.FileCRC32)));
            // Damaged items count too: `items` says how many were examined, not how many passed.
            ++report.items;
            // Brings progress to the item's full recorded size even if damage stopped its
            // decryption early; sizes of zero or less add nothing.
            if (info.FileEncryptSize > 0 && !__builtin_add_overflow(done, info.FileEncryptSize, &done) && progress.onChunk)
                progress.onChunk(done, total);
        }
    } catch (...) {
        const ArchiveError error = ErrorFromCurrentException();
        problem(-1, QString(), error.code, error.message);
    }
    return report;
}

} // namespace arkelo
