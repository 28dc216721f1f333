/*
 * Encrypts a file or a byte array onto the end of an archive and records where it went. Both
 * append overloads wrap their source in a read callback and hand it to appendSource, which runs a
 * produce and a consume step through the pipeline. The read offset and checksum belong to the
 * produce step, the archive and the written count to the consume step, so the two can overlap
 * without a lock. The record is filled only after the pipeline has finished.
 */
#include "ContentWriter.h"

#include "EngineErrors.h"
#include "core/crypto/CipherOnCores.h"
#include "core/crypto/UnitCrc32.h"

#include <QFileInfo>

#include <cstring>

namespace arkelo {

ContentWriter::ContentWriter(std::shared_ptr<const ArchiveKeys> keys)
    : m_keys(std::move(keys))
    , m_pipeline(ContentChunkSize)
{
}

ArchiveError ContentWriter::append(FileStream &archive, const QString &sourcePath, TFileInfo &info, const ContentProgress &progress)
{
    try {
        if (!QFileInfo(sourcePath).isFile())
            Fail(ArchiveErrorCode::FileSystem, QStringLiteral("\"%1\" is not a regular file").arg(sourcePath));
        const FileStream source(LocalPath(sourcePath), FileStream::Mode::ReadOnly);
        const int64_t size = source.size();
        appendSource(archive, size, [&](int64_t offset, uint8_t *buffer, int64_t count) {
            return source.readAt(offset, buffer, count) == count;
        }, sourcePath, info, progress);
        // Growth has to be looked for here, since the reads stop at the size taken at the start; a
        // source that shrinks below it already fails in the read callback.
        if (source.size() != size)
            Fail(ArchiveErrorCode::FileSystem, QStringLiteral("\"%1\" changed size while it was read").arg(sourcePath));
        return {};
    } catch (...) {
        return ErrorFromCurrentException();
    }
}

ArchiveError ContentWriter::append(FileStream &archive, QByteArrayView bytes, TFileInfo &info, const ContentProgress &progress)
{
    try {
        appendSource(archive, bytes.size(), [&](int64_t offset, uint8_t *buffer, int64_t count) {
            std::memcpy(buffer, bytes.data() + offset, static_cast<size_t>(count));
            return true;
        }, QStringLiteral("the picture"), info, progress);
        return {};
    } catch (...) {
        return ErrorFromCurrentException();
    }
}

void ContentWriter::appendSource(FileStream &archive, int64_t size, const SourceRead &read, const QString &sourceName,
                                 TFileInfo &info, const ContentProgress &progress)
{
    const int64_t start = archive.size();
    uint32_t crc = 0xFFFFFFFF;
    int64_t readOffset = 0;
    auto cancelled = [&] { return progress.cancel && progress.cancel->load(std::memory_order_relaxed); };
    auto produce = [&](uint8_t *buffer) -> int64_t {
        // Cancelling ends the sequence just as the end of the source does, which is why the flag
        // is tested again after the run.
        if (readOffset >= size || cancelled())
            return 0;
        const int64_t want = std::min(ContentChunkSize, size - readOffset);
        if (!read(readOffset, buffer, want))
            Fail(ArchiveErrorCode::FileSystem, QStringLiteral("\"%1\" became shorter while it was read").arg(sourceName));
        readOffset += want;
        // The checksum comes first because encryption overwrites the buffer in place, and before
        // the padding so that it covers the plaintext alone. It runs on from chunk to chunk, which
        // relies on the pipeline's single producer taking them in order.
        UpdateCrc32(buffer, want, crc);
        const int64_t padded = ContentRegionSize(want);
        std::memset(buffer + want, 0, static_cast<size_t>(padded - want));
        EncryptBlocksOnCores(m_keys->contentEncrypt(), buffer, buffer, static_cast<size_t>(padded / 16));
        return padded;
    };

    int64_t written = 0;
    auto consume = [&](uint8_t *buffer, int64_t length) {
        if (cancelled())
            return false;
        archive.setPosition(start + written);
        archive.writeBuffer(buffer, length);
        // The batch syncs its content before the table; writing it back as it comes
        // leaves that sync little to wait for.
        archive.startWriteback(start + written, length);
        written += length;
        if (progress.onChunk)
            progress.onChunk(std::min(written, size), size);
        return true;
    };
    m_pipeline.run(produce, consume, size > ContentChunkSize);

    // A cancel that arrives after the last chunk was written also ends here, and the record stays
    // unfilled.
    if (cancelled())
        Fail(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled"));
    // An empty source writes nothing, and gets start as its position, 0 for both sizes and a CRC
    // of 0, the inverse of the untouched 0xFFFFFFFF.
    info.FilePostion = start;
    info.FileSize = size;
    info.FileEncryptSize = written;
    info.FileCRC32 = ~crc;
}

} // namespace arkelo
