/*
 * Tests the header and the records of an archive for values that cannot be right and reports the
 * first fault found as an ArchiveError with the offending numbers in its message; an empty error
 * means the tests passed. HeaderDamage covers the file as a whole. RecordDamage looks at a
 * record's kind first and goes on to content, thumbnail and preview regions only for item kinds.
 * The file itself is not read here: callers pass in the structures and the file size.
 */
#include "TableDamage.h"

#include "ItemContent.h"
#include "core/crypto/AES.h"

#include <algorithm>

namespace arkelo {

namespace {

// A thumbnail or preview picture: absent, or a sized blob inside the payload area.
ArchiveError pictureDamage(const char *what, int64_t position, int32_t size, int32_t encryptSize, int64_t fileSize)
{
    const QString name = QString::fromLatin1(what);
    // A plaintext of 20 bytes needs a blob of 8 + 35 / 16 * 16 = 40 bytes, so any other stored
    // size is damage. Past this test encryptSize is at least 8, which the region test below relies
    // on.
    if (size < 0 || encryptSize != SizedBlobSize(size))
        return MakeArchiveError(ArchiveErrorCode::DamagedRecord, QStringLiteral("%1: stored size %2 is not %3 for size %4")
                                                                     .arg(name)
                                                                     .arg(encryptSize)
                                                                     .arg(SizedBlobSize(std::max(size, 0)))
                                                                     .arg(size));
    if (position < DataStartPosition)
        return MakeArchiveError(ArchiveErrorCode::DamagedRecord,
                                QStringLiteral("%1: position %2 lies before the payload area").arg(name).arg(position));
    // Compared by subtraction, because position + encryptSize could overflow for a huge position;
    // the first half keeps the difference from being negative. With a file of 13,600,300 bytes and
    // position 13,600,272, 28 bytes remain, too few for a blob of 40.
    if (position > fileSize || encryptSize > fileSize - position)
        return MakeArchiveError(ArchiveErrorCode::ShortFile, QStringLiteral("%1: region %2 + %3 ends past the end of the file (%4 bytes)")
                                                                 .arg(name)
                                                                 .arg(position)
                                                                 .arg(encryptSize)
                                                                 .arg(fileSize));
    return {};
}

ArchiveError itemDamage(const TFileInfo &info, int64_t fileSize)
{
    if (ArchiveError error = CheckContentRegion(info, fileSize))
        return error;
    // The same tests as the picture readers make for what they treat as absent.
    if (info.ThumbPostion != 0 || info.ThumbSize != 0 || info.ThumbEncryptSize != 0)
        if (ArchiveError error = pictureDamage("thumbnail", info.ThumbPostion, info.ThumbSize, info.ThumbEncryptSize, fileSize))
            return error;
    // The position alone decides here: zero or less means no preview, whatever the sizes hold,
    // while any nonzero thumbnail field calls for the full test.
    if (info.VideoPhotoPostion > 0)
        if (ArchiveError error = pictureDamage("preview picture", info.VideoPhotoPostion, info.VideoPhotoSize,
                                               info.VideoPhotoEncryptSize, fileSize))
            return error;
    return {};
}

} // namespace

ArchiveError HeaderDamage(const TArchiveHeader &header, int64_t fileSize)
{
    if (!HasArchiveSignature(header))
        return MakeArchiveError(ArchiveErrorCode::DamagedHeader, QStringLiteral("header: the Signature is not an archive's"));
    if (header.DataStartPosition != DataStartPosition)
        return MakeArchiveError(ArchiveErrorCode::DamagedHeader, QStringLiteral("header: DataStartPosition %1 is not %2")
                                                                     .arg(header.DataStartPosition)
                                                                     .arg(DataStartPosition));
    // A file of exactly DataStartPosition bytes passes: it holds the node table area and an empty
    // payload.
    if (fileSize < DataStartPosition)
        return MakeArchiveError(ArchiveErrorCode::ShortFile,
                                QStringLiteral("the file is %1 bytes long, shorter than its %2-byte node table area")
                                    .arg(fileSize)
                                    .arg(DataStartPosition));
    return {};
}

ArchiveError RecordDamage(const TFileInfo &info, int record, int64_t fileSize)
{
    ArchiveError error;
    // A known kind that is no item gets no region test, so its error stays empty.
    if (!IsKnownImageIndex(info.ImageIndex))
        error = MakeArchiveError(ArchiveErrorCode::DamagedRecord,
                                 QStringLiteral("kind (ImageIndex) %1 is not 0 to 6").arg(info.ImageIndex));
    else if (IsItemImageIndex(info.ImageIndex))
        error = itemDamage(info, fileSize);
    // The record number is added once here, so the helpers need not know it. A short thumbnail
    // region in record 7 reads "node 7: thumbnail: region ...: the archive was cut short".
    if (error)
        error.message = QStringLiteral("node %1: ").arg(record) + error.message
                        + (error.code == ArchiveErrorCode::ShortFile ? QStringLiteral(": the archive was cut short") : QString());
    return error;
}

} // namespace arkelo
