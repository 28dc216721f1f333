/*
 * Hands LatestRead a job that decrypts one item and builds its document, and a callback that emits
 * the result as finished(). The job works on captured copies and passes on the thread taken in
 * start(), so the document ends up belonging there.
 */
#include "TextDecode.h"

#include "ItemReaders.h"

#include <QThread>

namespace arkelo {

TextDecode::TextDecode(QObject *parent)
    : QObject(parent)
{
}

void TextDecode::start(const ArchiveRef &archive, const TFileInfo &info, const QFont &font)
{
    // As for pictures: copies, the keys shared.
    m_reads.start(
        [archive, info, font, owner = thread()](auto stillWanted) {
            // A request no longer wanted skips the decryption and returns neither document nor
            // warning.
            TextRead read;
            if (stillWanted()) {
                QByteArray content;
                const ItemRead item = ReadItemContent(archive, info, content);
                if (!item.ok)
                    read.warning = item.message;
                else if (!item.crcMatches)
                    read.warning = tr("解密文本文件CRC32检验码错误。");
                else
                    read.document = MakeTextDocument(content, font, owner);
            }
            return read;
        },
        [this](TextRead &read) { Q_EMIT finished(read); });
}

} // namespace arkelo
