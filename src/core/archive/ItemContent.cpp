#include "ItemContent.h"

#include "EngineErrors.h"
#include "core/crypto/CipherOnCores.h"
#include "core/crypto/UnitCrc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace arkelo {


ArchiveError CheckContentRegion(const TFileInfo &info, int64_t archiveSize)
{
    auto damaged = [](const QString &message) { return MakeArchiveError(ArchiveErrorCode::DamagedRecord, message); };
    if (info.FileSize < 0)
        return damaged(QStringLiteral("FileSize %1 is negative").arg(info.FileSize));
    // Sizes that near the top of the range cannot lie in any file; refusing them first keeps
    // the arithmetic below from overflowing.
    if (info.FileSize > std::numeric_limits<int64_t>::max() / 2)
        return damaged(QStringLiteral("FileSize %1 is impossibly large").arg(info.FileSize));
    if (info.FileEncryptSize != ContentRegionSize(info.FileSize))
        return damaged(QStringLiteral("FileEncryptSize %1 is not %2 for FileSize %3")
                           .arg(info.FileEncryptSize)
                           .arg(ContentRegionSize(info.FileSize))
                           .arg(info.FileSize));
    if (info.FilePostion < DataStartPosition)
        return damaged(QStringLiteral("FilePostion %1 lies before the payload area").arg(info.FilePostion));
    if (info.FilePostion > archiveSize || info.FileEncryptSize > archiveSize - info.FilePostion)
        return MakeArchiveError(ArchiveErrorCode::ShortFile,
                                QStringLiteral("content region %1 + %2 ends past the end of the file (%3 bytes)")
                                    .arg(info.FilePostion)
                                    .arg(info.FileEncryptSize)
                                    .arg(archiveSize));
    return {};
}

namespace {

// Reads the chunk of the content region that starts `offset` bytes into it into `buffer`
// (room for ContentChunkSize bytes) and decrypts it there. Returns the chunk's plaintext
// length: the padding of the last block is cut off.
int64_t decryptChunk(const FileStream &archive, const TAESDecryptSchedule &schedule, const TFileInfo &info, int64_t offset,
                     uint8_t *buffer)
{
    const int64_t want = std::min(ContentChunkSize, info.FileEncryptSize - offset);
    if (archive.readAt(info.FilePostion + offset, buffer, want) != want)
        Fail(ArchiveErrorCode::ShortFile, QStringLiteral("the archive ended inside a content region"));
    DecryptBlocksOnCores(schedule, buffer, buffer, static_cast<size_t>(want / 16));
    return std::min(want, info.FileSize - offset);
}

} // namespace

ContentDecryption DecryptItemContent(const FileStream &archive, Stream &output, const ArchiveKeys &keys,
                                     const TFileInfo &info, const ContentProgress &progress)
{
    ContentDecryption result;
    try {
        if (ArchiveError error = CheckContentRegion(info, archive.size()))
            throw ArchiveFailure{error};
        const TAESDecryptSchedule &schedule = keys.contentDecrypt();
        // One pipeline per thread, so every item decrypted here reuses the same buffers; a
        // nested call (from a progress callback) gets its own.
        thread_local ChunkPipeline shared(ContentChunkSize);
        thread_local bool sharedInUse = false;
        std::unique_ptr<ChunkPipeline> own;
        if (sharedInUse)
            own = std::make_unique<ChunkPipeline>(ContentChunkSize);
        ChunkPipeline &pipeline = own ? *own : shared;
        struct InUse {
            bool &flag;
            bool previous;
            ~InUse() { flag = previous; }
        } inUse{sharedInUse, sharedInUse};
        sharedInUse = true;

        // Chunks are read and deciphered on two threads at once, each summing its own
        // CRC-32 while the chunk is in its cache; the sums are joined in order here. One
        // thread reading and deciphering cannot keep up with the page cache.
        std::vector<uint32_t> chunkCrcs(static_cast<size_t>(pipeline.slots()));
        auto cancelled = [&] { return progress.cancel && progress.cancel->load(std::memory_order_relaxed); };
        auto produce = [&](int64_t index, uint8_t *buffer) -> int64_t {
            const int64_t offset = index * ContentChunkSize;  // within the region
            if (offset >= info.FileEncryptSize || cancelled())
                return 0;
            const int64_t plain = decryptChunk(archive, schedule, info, offset, buffer);
            chunkCrcs[static_cast<size_t>(index % pipeline.slots())] = Crc32(buffer, plain);
            return plain;
        };
        uLong crc = 0;  // zlib's form: the CRC-32 of what was joined so far
        int64_t written = 0;
        int64_t chunk = 0;
        auto consume = [&](uint8_t *buffer, int64_t length) {
            if (cancelled())
                return false;
            crc = crc32_combine64(crc, chunkCrcs[static_cast<size_t>(chunk++ % pipeline.slots())], length);
            const int64_t at = output.position();
            output.writeBuffer(buffer, length);
            // Outputs to disk are synced before they are put in place; a large one is
            // written out as it goes, so that its sync finds little left to do. A small one
            // starts when its batch takes it.
            if (info.FileSize > ContentChunkSize)
                output.startWriteback(at, length);
            written += length;
            if (progress.onChunk)
                progress.onChunk(written, info.FileSize);
            return true;
        };
        if (info.FileEncryptSize > ContentChunkSize) {
            pipeline.runInOrder(produce, consume, 2);
        } else {
            int64_t next = 0;
            pipeline.run([&](uint8_t *buffer) { return produce(next++, buffer); }, consume, false);
        }
        if (written != info.FileSize) {
            if (cancelled())
                Fail(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled"));
            Fail(ArchiveErrorCode::ShortFile, QStringLiteral("the content region ended early"));
        }
        result.crc32 = static_cast<uint32_t>(crc);
        result.crcMatches = result.crc32 == info.FileCRC32;
    } catch (...) {
        result.error = ErrorFromCurrentException();
    }
    return result;
}

ContentDecryption DecryptItemToMemory(const ArchiveRef &archive, const TFileInfo &info, QByteArray &content)
{
    content.clear();
    try {
        const FileStream file(LocalPath(archive.fileName), FileStream::Mode::ReadOnly);
        return DecryptItemToMemory(file, *archive.keys, info, content);
    } catch (...) {
        ContentDecryption result;
        result.error = ErrorFromCurrentException();
        return result;
    }
}

ContentDecryption DecryptItemToMemory(const FileStream &archive, const ArchiveKeys &keys, const TFileInfo &info,
                                      QByteArray &content)
{
    ContentDecryption result;
    content.resize(0);  // its room is kept for the content
    try {
        // Checked before the buffer is sized, so only a size the file really holds is used.
        if (ArchiveError error = CheckContentRegion(info, archive.size()))
            throw ArchiveFailure{error};
        // Each chunk is decrypted where it is read, so the content is never copied.
        content.resize(static_cast<qsizetype>(info.FileEncryptSize));
        auto *bytes = reinterpret_cast<uint8_t *>(content.data());
        const TAESDecryptSchedule &schedule = keys.contentDecrypt();
        uint32_t crc = 0xFFFFFFFF;
        for (int64_t offset = 0; offset < info.FileEncryptSize; offset += ContentChunkSize)
            UpdateCrc32(bytes + offset, decryptChunk(archive, schedule, info, offset, bytes + offset), crc);
        content.resize(static_cast<qsizetype>(info.FileSize));
        result.crc32 = ~crc;
        result.crcMatches = result.crc32 == info.FileCRC32;
    } catch (...) {
        result.error = ErrorFromCurrentException();
    }
    if (!result.ok())
        content.clear();
    return result;
}

namespace {

ArchiveError readPicture(const ArchiveRef &archiveRef, const char *what, int64_t position,
                         int32_t size, int32_t encryptSize, QByteArray &image)
{
    image.clear();
    const QString name = QString::fromLatin1(what);
    if (size < 0 || encryptSize != SizedBlobSize(size))
        return MakeArchiveError(ArchiveErrorCode::DamagedRecord,
                                QStringLiteral("%1: stored size %2 is not %3 for size %4").arg(name).arg(encryptSize).arg(SizedBlobSize(std::max(size, 0))).arg(size));
    if (position < DataStartPosition)
        return MakeArchiveError(ArchiveErrorCode::DamagedRecord,
                                QStringLiteral("%1: position %2 lies before the payload area").arg(name).arg(position));
    try {
        const FileStream archive(LocalPath(archiveRef.fileName), FileStream::Mode::ReadOnly);
        const int64_t fileSize = archive.size();
        if (position > fileSize || encryptSize > fileSize - position)
            Fail(ArchiveErrorCode::ShortFile, QStringLiteral("%1: region %2 + %3 ends past the end of the file").arg(name).arg(position).arg(encryptSize));
        // The blob's size is bounded by the record's Int32 and checked against the file.
        std::vector<uint8_t> blob(static_cast<size_t>(encryptSize));
        if (archive.readAt(position, blob.data(), encryptSize) != encryptSize)
            Fail(ArchiveErrorCode::ShortFile, QStringLiteral("%1: the file ended inside the picture").arg(name));
        uint64_t stored = 0;
        for (int i = 0; i < 8; ++i)
            stored |= uint64_t(blob[static_cast<size_t>(i)]) << (8 * i);
        if (stored != static_cast<uint64_t>(size))
            Fail(ArchiveErrorCode::DamagedRecord, QStringLiteral("%1: blob holds %2 bytes, record says %3").arg(name).arg(stored).arg(size));
        SpanStream source(static_cast<const uint8_t *>(blob.data()), encryptSize);
        MemoryStream plain;
        DecryptSizedStream(source, plain, archiveRef.keys->pictureDecrypt());
        image = QByteArray(reinterpret_cast<const char *>(plain.bytes().data()), static_cast<qsizetype>(plain.size()));
        return {};
    } catch (...) {
        image.clear();
        return ErrorFromCurrentException();
    }
}

} // namespace

ArchiveError ReadItemThumbnail(const ArchiveRef &archive, const TFileInfo &info, QByteArray &image)
{
    image.clear();
    if (info.ThumbPostion == 0 && info.ThumbSize == 0 && info.ThumbEncryptSize == 0)
        return {};
    return readPicture(archive, "thumbnail", info.ThumbPostion, info.ThumbSize, info.ThumbEncryptSize, image);
}

ArchiveError ReadItemPreviewPicture(const ArchiveRef &archive, const TFileInfo &info, QByteArray &image)
{
    image.clear();
    if (info.VideoPhotoPostion <= 0)
        return {};
    return readPicture(archive, "preview picture", info.VideoPhotoPostion, info.VideoPhotoSize,
                       info.VideoPhotoEncryptSize, image);
}

void TotalEncryptSize(const ArchiveNode *node, int64_t &total)
{
    auto add = [&total](int64_t size) { total = SaturatingAdd(total, size); };
    if (node->isItem()) {
        add(node->info().FileEncryptSize);
        return;
    }
    // Iterative, as a hostile table may be deep; in pre-order, as the records lie. The
    // records are far apart, so each is asked for a few siblings ahead: the walk over a
    // freshly loaded table waits on memory far more than it computes.
    constexpr int Lookahead = 8;
    struct Folder {
        const ArchiveNode *node;
        int next;
    };
    std::vector<Folder> open{{node, 0}};
    while (!open.empty()) {
        const ArchiveNode *folder = open.back().node;
        const int row = open.back().next++;
        if (row == folder->childCount()) {
            open.pop_back();
            continue;
        }
        if (row + Lookahead < folder->childCount())
            __builtin_prefetch(&folder->child(row + Lookahead)->info());
        const ArchiveNode *child = folder->child(row);
        if (child->isItem())
            add(child->info().FileEncryptSize);
        else
            open.push_back({child, 0});
    }
}

} // namespace arkelo
