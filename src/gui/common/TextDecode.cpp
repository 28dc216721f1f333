#include "TextDecode.h"

#include "ItemReaders.h"
#include "core/archive/SecretText.h"

#include <QThread>

namespace arkelo {

TextDecode::TextDecode(QObject *parent)
    : QObject(parent)
{
}

void TextDecode::start(const QString &archiveFileName, const QString &password, const TFileInfo &info, const QFont &font)
{
    // As for pictures: copies, and a password of the read's own that it wipes.
    m_reads.start(
        [archiveFileName, key = QString(password.constData(), password.size()), info, font, owner = thread()](auto stillWanted) mutable {
            TextRead read;
            if (stillWanted()) {
                QByteArray content;
                const ItemRead item = ReadItemContent(archiveFileName, key, info, content);
                if (!item.ok)
                    read.warning = item.message;
                else if (!item.crcMatches)
                    read.warning = QStringLiteral("解密文本文件CRC32检验码错误。");
                else
                    read.document = MakeTextDocument(content, font, owner);
            }
            WipeUnsharedString(key);
            return read;
        },
        [this](TextRead &read) { Q_EMIT finished(read); });
}

} // namespace arkelo
