#pragma once

// What the browser reads from items: an item's whole content in memory (for the photo and
// text panels) and a folder's encrypted total.

#include "core/archive/ArchiveTree.h"

#include <QByteArray>
#include <QString>

namespace arkelo {

struct ItemRead {
    bool ok = false;           // read and decrypted
    bool crcMatches = false;   // the content's CRC-32 equals FileCRC32
    QString message;           // what went wrong, when not ok
};

// Decrypts the item's content into `content` (exactly FileSize bytes when ok).
ItemRead ReadItemContent(const QString &archiveFileName, const QString &password, const TFileInfo &info,
                         QByteArray &content);

// The sum of FileEncryptSize over the items at and below `node`.
int64_t FolderEncryptSize(const ArchiveNode *node);

} // namespace arkelo
