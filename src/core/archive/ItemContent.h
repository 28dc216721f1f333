#pragma once

// Reading an item's content back: the region decrypted chunk by chunk, cut to FileSize, and
// checksummed for comparison with FileCRC32. Also the record checks every reader of a
// content region makes first, and the encrypted total below a node.

#include "ArchiveError.h"
#include "ArchiveRef.h"
#include "ArchiveTree.h"
#include "ContentWriter.h"
#include "core/file/Stream.h"

#include <QByteArray>
#include <QString>

namespace arkelo {

// A content region that a reader may use: FileSize at least 0, FileEncryptSize equal to
// 16 * ceil(FileSize / 16), FilePostion at least DataStartPosition, and the region inside
// an archive of `archiveSize` bytes. Otherwise DamagedRecord (or ShortFile for a region
// past the end) with a message naming the field.
ArchiveError CheckContentRegion(const TFileInfo &info, int64_t archiveSize);

struct ContentDecryption {
    ArchiveError error;           // Cancelled after a cancel
    uint32_t crc32 = 0;           // CRC-32 of the FileSize bytes written
    bool crcMatches = false;      // crc32 == FileCRC32 (only meaningful without error)

    bool ok() const { return error.ok(); }
};

// Decrypts the item's content into `output` from its current position: exactly FileSize
// bytes. The record is checked first (CheckContentRegion); a short read of the archive is
// ShortFile, never unfilled bytes. Progress reports plaintext bytes written; cancel is
// tested before every chunk.
ContentDecryption DecryptItemContent(const FileStream &archive, Stream &output, const ArchiveKeys &keys,
                                     const TFileInfo &info, const ContentProgress &progress = {});

// The whole content in memory (for viewers); `content` is empty on error.
ContentDecryption DecryptItemToMemory(const ArchiveRef &archive, const TFileInfo &info, QByteArray &content);
// The same from an archive already open, for a caller that reads many items.
ContentDecryption DecryptItemToMemory(const FileStream &archive, const ArchiveKeys &keys, const TFileInfo &info,
                                      QByteArray &content);

// The item's thumbnail (ThumbPostion, ThumbEncryptSize) or preview picture
// (VideoPhotoPostion, VideoPhotoEncryptSize): the image file's bytes from its sized blob
// under the picture key. A picture that is absent (thumbnail fields 0; a preview position
// not above 0) gives an empty result and no error. A region outside the payload area or
// the file, a stored size that does not fit the blob, or a blob that claims more than it
// carries gives DamagedRecord or ShortFile and an empty result.
ArchiveError ReadItemThumbnail(const ArchiveRef &archive, const TFileInfo &info, QByteArray &image);
ArchiveError ReadItemPreviewPicture(const ArchiveRef &archive, const TFileInfo &info, QByteArray &image);

// Adds the node's FileEncryptSize to `total` when it is an item, else that of every item
// below it. Reads the records only.
void TotalEncryptSize(const ArchiveNode *node, int64_t &total);

} // namespace arkelo
