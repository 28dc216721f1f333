#include "ItemReaders.h"

#include "PictureLoader.h"

#include "core/archive/ItemContent.h"

#include <QCoreApplication>

namespace arkelo {

ItemRead ReadItemContent(const ArchiveRef &archive, const TFileInfo &info,
                         QByteArray &content)
{
    const ContentDecryption decryption = DecryptItemToMemory(archive, info, content);
    return {decryption.ok(), decryption.ok() && decryption.crcMatches, decryption.error.message};
}

BitmapRead DecryptToBitmap(const ArchiveRef &archive, const TFileInfo &info)
{
    QByteArray content;
    const ItemRead read = ReadItemContent(archive, info, content);
    if (!read.ok)
        return {{}, read.message};
    if (!read.crcMatches)
        return {{}, QCoreApplication::translate("ItemReaders", "解密照片文件CRC32检验码错误。")};
    QImage bitmap = DecodePicture(content);
    if (bitmap.isNull())
        return {{}, QCoreApplication::translate("ItemReaders", "照片文件无法显示，它的内容不是可以识别的图片格式。")};
    return {std::move(bitmap), {}};
}

int64_t FolderEncryptSize(const ArchiveNode *node)
{
    int64_t total = 0;
    TotalEncryptSize(node, total);
    return total;
}

} // namespace arkelo
