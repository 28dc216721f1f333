#pragma once

// One archive item as a TMemoryAccessAdapter source: the adapter's callbacks drive an
// ItemContentReader, so the player pulls plaintext straight out of the archive and nothing
// decrypted reaches the disk. The reader opens when the player opens the URL and closes
// when it is done with it.

#include "core/archive/ArchiveFormat.h"
#include "core/archive/ItemContentReader.h"
#include "core/media/MemoryAccessAdapter.h"

#include <QString>

namespace arkelo::cli {

class ItemStream {
public:
    ItemStream(const ArchiveRef &archive, const TFileInfo &info);
    ItemStream(const ItemStream &) = delete;
    ItemStream &operator=(const ItemStream &) = delete;

    QString Url() const { return m_adapter.Url(); }
    // Plaintext bytes the player read through the adapter.
    int64_t BytesRead() const { return m_adapter.BytesRead(); }
    // Why the last open failed; None while none did.
    ArchiveError OpenError();

private:
    ArchiveRef m_archive;
    TFileInfo m_info;
    ItemContentReader m_reader;
    ArchiveError m_openError;
    // Last: its callbacks reach the members above and it goes first.
    TMemoryAccessAdapter m_adapter;
};

} // namespace arkelo::cli
