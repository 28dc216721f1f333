/*
 * Turns the archive core's decryption outcome and running total into plain return values for the
 * browser.
 */
#include "ItemReaders.h"

#include "core/archive/ItemContent.h"

namespace arkelo {

ItemRead ReadItemContent(const QString &archiveFileName, const QString &password, const TFileInfo &info,
                         QByteArray &content)
{
    const ContentDecryption decryption = DecryptItemToMemory(archiveFileName, password, info, content);
    // A failed decryption never reports a matching CRC, whatever the core left in that field.
    return {decryption.ok(), decryption.ok() && decryption.crcMatches, decryption.error.message};
}

int64_t FolderEncryptSize(const ArchiveNode *node)
{
    int64_t total = 0;
    TotalEncryptSize(node, total);
    return total;
}

} // namespace arkelo
