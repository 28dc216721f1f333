#pragma once

// What the browser and the viewers read from items: an item's whole content in memory (for
// the photo and text panels), a photo decoded, and a folder's encrypted total.

#include "core/archive/ArchiveRef.h"
#include "core/archive/ArchiveTree.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace arkelo {

struct ItemRead {
    bool ok = false;           // read and decrypted
    bool crcMatches = false;   // the content's CRC-32 equals FileCRC32
    QString message;           // what went wrong, when not ok
};

// Decrypts the item's content into `content` (exactly FileSize bytes when ok).
ItemRead ReadItemContent(const ArchiveRef &archive, const TFileInfo &info,
                         QByteArray &content);

// DecryptToBitmap: the photo item decoded. When it cannot be shown the picture is null and
// `warning` holds what the user is told ("解密照片文件CRC32检验码错误。" for a checksum
// mismatch).
struct BitmapRead {
    QImage bitmap;
    QString warning;
};
BitmapRead DecryptToBitmap(const ArchiveRef &archive, const TFileInfo &info);
// DecryptToBitmap in its two steps, for readers that do something between them: the content
// (empty, with `warning` set, when it cannot be shown), then the picture it decodes to.
QByteArray DecryptPhotoContent(const ArchiveRef &archive, const TFileInfo &info, QString &warning);
BitmapRead DecodePhotoContent(const QByteArray &content);

// The sum of FileEncryptSize over the items at and below `node`.
int64_t FolderEncryptSize(const ArchiveNode *node);

} // namespace arkelo
