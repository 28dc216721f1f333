#pragma once

// One archive item as the player's input: an ItemContentReader that opens when the player
// opens and decrypts as the player reads, so an item plays straight out of the archive and
// no plaintext reaches the disk. Answers are the reader's: a read gives the count, 0 at
// the end, -1 on an error; an archive cut short ends the item at its last whole block.
//
// An input plays once: hand a new one to TFFPlayer::TryOpen for each play. Its keys go with
// its reader when the player is done with it.

#include "MediaPackApi.h"
#include "core/archive/ArchiveError.h"
#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveRef.h"
#include "core/archive/ItemContentReader.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>

namespace arkelo {

class ItemInput final : public mediapack::PlayerInput {
public:
    ItemInput(const ArchiveRef &archive, const TFileInfo &info);
    ~ItemInput() override;
    ItemInput(const ItemInput &) = delete;
    ItemInput &operator=(const ItemInput &) = delete;

    // The name to play an item under: none of its own, since FFmpeg's probe weighs a name's
    // extension and what an item plays as depends on its bytes alone.
    static inline const QString NameHint = QStringLiteral("item");

    bool Open() override;
    int32_t Read(uint8_t *buffer, int32_t size) override;
    bool Seek(int64_t position) override;
    // The record's FileSize: the reader is not moved to learn it.
    int64_t Size() override;
    void Cancel() override;
    void Close() override;

    // Why Open failed, None while it did not. Written on the player's reader thread: read it
    // once the player reported OnOpenFailed or was stopped.
    const ArchiveError &OpenError() const { return m_openError; }
    // Plaintext bytes read so far.
    int64_t BytesRead() const { return m_bytesRead; }
    // The content's CRC-32 once the player's reads have covered all of it (see
    // ItemContentReader::contentCrc), readable on any thread; nothing before.
    std::optional<uint32_t> ContentCrc() const;
    // Whether that CRC-32 differs from the record's: the same warning as a decrypt's.
    bool ContentCrcMismatch() const;

private:
    ArchiveRef m_archive;  // until the reader opens with it
    const TFileInfo m_info;
    ItemContentReader m_reader;
    ArchiveError m_openError;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int64_t> m_bytesRead{0};
    std::atomic<int64_t> m_contentCrc{-1};  // -1 until known
};

} // namespace arkelo
