#pragma once

// Appends the content region of one item at the end of an archive: the source read in
// ContentChunkSize chunks, each checksummed into the running CRC-32 and encrypted with
// AES-256 ECB under the content key (the last block zero-padded). Reading and encrypting
// the next chunk overlaps with writing the one before.

#include "ArchiveError.h"
#include "ArchiveFormat.h"
#include "ChunkPipeline.h"
#include "core/crypto/ArchiveKeys.h"
#include "core/file/Stream.h"

#include <QByteArrayView>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace arkelo {

struct ContentProgress {
    // After every chunk, on the caller's thread: plaintext bytes done and the total.
    std::function<void(int64_t done, int64_t total)> onChunk;
    // Tested before every chunk; when set the operation stops with ArchiveErrorCode::Cancelled.
    const std::atomic<bool> *cancel = nullptr;
};

class ContentWriter {
public:
    explicit ContentWriter(std::shared_ptr<const ArchiveKeys> keys);

    // Appends the regular file `sourcePath` at the end of `archive` and fills FilePostion
    // (the end of the archive before the write), FileSize, FileEncryptSize and FileCRC32.
    // On error or cancel the record's content fields are unspecified and the bytes already
    // appended stay (the batch cuts them away). A source that changes size while it is read
    // gives FileSystem.
    ArchiveError append(FileStream &archive, const QString &sourcePath, TFileInfo &info, const ContentProgress &progress = {});

    // The same for content held in memory (a photo's stored bytes).
    ArchiveError append(FileStream &archive, QByteArrayView bytes, TFileInfo &info, const ContentProgress &progress = {});

private:
    // Reads `count` bytes at `offset` of the source into `buffer`; false when fewer arrived.
    using SourceRead = std::function<bool(int64_t offset, uint8_t *buffer, int64_t count)>;
    void appendSource(FileStream &archive, int64_t size, const SourceRead &read, const QString &sourceName,
                      TFileInfo &info, const ContentProgress &progress);

    std::shared_ptr<const ArchiveKeys> m_keys;
    ChunkPipeline m_pipeline;
};

} // namespace arkelo
