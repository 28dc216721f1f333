#pragma once

// A seekable, read-only stream of one item's plaintext, decrypted on the fly: each read
// decrypts only the 16-byte blocks that cover it, since every ECB block decrypts on its own.
// This is what the player pulls an item through, so no plaintext reaches the disk.
//
// Positions are plaintext offsets, 0 being the item's first byte; the logical length is
// FileSize. The player's input passes these answers on:
// - read(count): -1 when closed; 0 at or past the end, or for a count of 0 or less;
//   otherwise min(count, bytes left) plaintext bytes, and the position moves by as many.
//   When the archive file ends inside the region, the stream ends at the last whole block
//   the file holds (a short read is the end of the stream, never made-up bytes); an I/O
//   error of the file system gives -1.
// - seek(offset, origin): -1 when closed; otherwise the new position, which may lie past
//   the end (a read there gives 0). seek(0, End) therefore answers the size query. A
//   target below 0 or beyond the 64-bit range gives -1 and leaves the position alone.
// Reads are summed as they go, those ahead of the sum (a container's index at the end, read
// first) as pieces of their own that join it once it reaches them: a reader whose reads
// covered the whole content, however they jumped about, knows its CRC-32 without reading
// anything again.

#include "ArchiveError.h"
#include "ArchiveFormat.h"
#include "ArchiveRef.h"
#include "core/file/Stream.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace arkelo {

class ItemContentReader {
public:
    ItemContentReader() = default;
    ~ItemContentReader();
    ItemContentReader(const ItemContentReader &) = delete;
    ItemContentReader &operator=(const ItemContentReader &) = delete;

    // Opens the archive by name for the item. The record must be sound (FileSize at least 0,
    // FileEncryptSize = 16 * ceil(FileSize / 16), FilePostion at least 13,600,272);
    // otherwise DamagedRecord and the reader stays closed. A region that runs past the end
    // of the file is allowed: reads end where the file does.
    ArchiveError open(const ArchiveRef &archive, const TFileInfo &info);
    // The same over an archive already open (tests, fuzzing); the reader takes ownership.
    ArchiveError open(std::unique_ptr<Stream> archive, std::shared_ptr<const ArchiveKeys> keys, const TFileInfo &info);
    void close();
    bool isOpen() const { return m_archive != nullptr; }

    int32_t read(void *buffer, int32_t count);
    int64_t seek(int64_t offset, SeekOrigin origin);

    int64_t position() const { return m_position; }
    int64_t size() const { return m_fileSize; }
    // The CRC-32 of the whole content once reads have delivered every byte of it; nothing
    // while a byte is missing (a region skipped, or an archive cut short). Kept after close().
    std::optional<uint32_t> contentCrc() const;

private:
    std::unique_ptr<Stream> m_archive;
    std::shared_ptr<const ArchiveKeys> m_keys;
    int64_t m_filePosition = 0;
    int64_t m_fileSize = 0;
    int64_t m_position = 0;
    std::vector<uint8_t> m_scratch;
    void sum(const uint8_t *bytes, int64_t position, int64_t count);

    uint32_t m_crc = 0xFFFFFFFFu;  // the register over the first m_summed bytes
    int64_t m_summed = 0;
    // Runs read ahead of the sum, by where they start: their end and their own register.
    struct Piece {
        int64_t end;
        uint32_t crc;
    };
    std::map<int64_t, Piece> m_pieces;
};

} // namespace arkelo
