/*
 * Reads an item's encrypted content from the archive into memory, and adds up encrypted sizes
 * below a node. ReadItemContent checks the recorded position and sizes before it allocates, then
 * reads, decrypts and checksums chunk by chunk in one buffer. On failure the content is empty and
 * the message is set.
 */
#include "ItemReaders.h"

#include "core/crypto/AES.h"
#include "core/crypto/KeyRules.h"
#include "core/crypto/Stream.h"
#include "core/crypto/UnitCrc32.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace arkelo {

namespace {

// Viewers hold the whole content in memory; anything larger is refused, not allocated.
constexpr int64_t MaxInMemoryContent = int64_t(1) << 31;

} // namespace

ItemRead ReadItemContent(const QString &archiveFileName, const QString &password, const TFileInfo &info,
                         QByteArray &content)
{
    content.clear();
    ItemRead result;
    const int64_t size = info.FileSize;
    const int64_t region = info.FileEncryptSize;
    // The region must be the size rounded up to whole 16-byte blocks: 0 gives 0, 16 gives 16, 17
    // gives 32. The size limits are tested first, so the rounding cannot overflow.
    if (size < 0 || size > MaxInMemoryContent || region != (size + 15) / 16 * 16 || info.FilePostion < DataStartPosition) {
        result.message = QStringLiteral("%1: damaged content region").arg(archiveFileName);
        return result;
    }
    try {
        FileStream archive(QFile::encodeName(archiveFileName).toStdString(), FileStream::Mode::ReadOnly);
        // Subtracting from the file size avoids the overflow that adding the region to a huge
        // position could cause.
        if (info.FilePostion > archive.size() - region) {
            result.message = QStringLiteral("%1: content region ends past the end of the file").arg(archiveFileName);
            return result;
        }
        const TAESDecryptSchedule schedule = ExpandAesDecryptKey(MakeContentKey(password.toStdU16String()));
        content.resize(static_cast<qsizetype>(region));
        auto *bytes = reinterpret_cast<uint8_t *>(content.data());
        uint32_t crc = 0xFFFFFFFF;
        for (int64_t done = 0; done < region; done += ContentChunkSize) {
            const int64_t chunk = std::min<int64_t>(ContentChunkSize, region - done);
            if (archive.readAt(info.FilePostion + done, bytes + done, chunk) != chunk)
                throw EReadError();
            DecryptBlocksEcb(schedule, bytes + done, bytes + done, size_t(chunk / 16));
            // The checksum covers the content without its padding: for size 17 the chunk is 32
            // bytes, but min(32, 17 - 0) feeds 17.
            UpdateCrc32(bytes + done, std::min(chunk, size - done), crc);
        }
        content.resize(static_cast<qsizetype>(size));
        result.ok = true;
        // A mismatch leaves ok true and the content in place; the caller decides what to do with
        // it.
        result.crcMatches = ~crc == info.FileCRC32;
    } catch (const std::exception &error) {
        content.clear();
        result.message = QString::fromStdString(error.what());
    }
    return result;
}

// Walks the whole subtree, so nested folders count too. Folders and items with a size of zero or
// less add nothing. The const_cast only satisfies subtree()'s parameter; the nodes are just read.
int64_t FolderEncryptSize(const ArchiveNode *node)
{
    int64_t total = 0;
    for (const ArchiveNode *each : ArchiveTree::subtree(const_cast<ArchiveNode *>(node)))
        if (each->isItem() && each->info().FileEncryptSize > 0)
            total += each->info().FileEncryptSize;
    return total;
}

} // namespace arkelo
