/*
 * Turns archive items into bytes or pictures for display. DecryptToBitmap chains the photo steps:
 * DecryptPhotoContent reads through ReadItemContent, then DecodePhotoContent makes the image.
 * Failures travel back as text to show.
 */
#include "ItemReaders.h"

#include "PictureLoader.h"

#include "core/archive/ItemContent.h"

#include <QCoreApplication>

namespace arkelo {

ItemRead ReadItemContent(const ArchiveRef &archive, const TFileInfo &info,
                         QByteArray &content)
{
    const ContentDecryption decryption = DecryptItemToMemory(archive, info, content);
    // A failed read never reports a matching checksum, whatever the decryption result holds.
    return {decryption.ok(), decryption.ok() && decryption.crcMatches, decryption.error.message};
}

QByteArray DecryptPhotoContent(const ArchiveRef &archive, const TFileInfo &info, QString &warning)
{
    QByteArray content;
    const ItemRead read = ReadItemContent(archive, info, content);
    if (!read.ok)
        warning = read.message;
    else if (!read.crcMatches)
        warning = QCoreApplication::translate("ItemReaders", "解密照片文件CRC32检验码错误。");
    else
        return content;
    // Content with a wrong checksum is dropped here, not returned beside the warning. On success
    // `warning` is left untouched, so callers should pass it in empty.
    return {};
}

BitmapRead DecodePhotoContent(const QByteArray &content)
{
    QImage bitmap = DecodePicture(content);
    if (bitmap.isNull())
        return {{}, QCoreApplication::translate("ItemReaders", "照片文件无法显示，它的内容不是可以识别的图片格式。")};
    return {std::move(bitmap), {}};
}

BitmapRead DecryptToBitmap(const ArchiveRef &archive, const TFileInfo &info)
{
    QString warning;
    const QByteArray content = DecryptPhotoContent(archive, info, warning);
    // The warning decides, not the content, which would also be empty for a photo of zero bytes.
    if (!warning.isEmpty())
        return {{}, warning};
    return DecodePhotoContent(content);
}

int64_t FolderEncryptSize(const ArchiveNode *node)
{
    int64_t total = 0;
    TotalEncryptSize(node, total);
    return total;
}

} // namespace arkelo
