#include "ItemKinds.h"

#include "NameRules.h"

namespace arkelo {
namespace {

// Only ASCII letters change case, so no locale can make a non-ASCII extension match.
QString upperAscii(QString text)
{
    for (QChar &c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return text;
}

// An exact entry of the list: ".MP4" matches "MP4", ".M" or a bare "." matches nothing.
bool extensionInList(const QString &fileName, const QStringList &list)
{
    const QString extension = upperAscii(NameExtension(FileNameWithoutFolder(fileName)));
    return extension.size() >= 2 && list.contains(extension.mid(1));
}

} // namespace

const QStringList &ImportExtensions(ItemKind kind)
{
    static const QStringList video = QStringLiteral(
        "3GP ASF AVI AVM AVS DAT FLV MKV MOV MP4 MPEG MPG NSV OGM RM RMVB TP TS VOB WMV").split(u' ');
    static const QStringList photo = QStringLiteral("BMP GIF JPEG JPG PNG HEIC HEIF AVIF WEBP").split(u' ');
    static const QStringList audio = QStringLiteral(
        "AAC AC3 APE DTS FLAC M4A MKA MP2 MP3 MPA MPC OFR OGG RA TTA WAV WMA").split(u' ');
    // The text panel reads RTF as well as plain text.
    static const QStringList text{QStringLiteral("TXT"), QStringLiteral("RTF")};
    static const QStringList none;
    switch (kind) {
    case ItemKind::Video:
        return video;
    case ItemKind::Photo:
        return photo;
    case ItemKind::Audio:
        return audio;
    case ItemKind::Text:
        return text;
    default:
        return none;
    }
}

bool IsVideoFile(const QString &fileName) { return extensionInList(fileName, ImportExtensions(ItemKind::Video)); }
bool IsPhotoFile(const QString &fileName) { return extensionInList(fileName, ImportExtensions(ItemKind::Photo)); }
bool IsAudioFile(const QString &fileName) { return extensionInList(fileName, ImportExtensions(ItemKind::Audio)); }

bool IsTextFile(const QString &fileName) { return extensionInList(fileName, ImportExtensions(ItemKind::Text)); }

ItemKind ItemKindForFileName(const QString &fileName)
{
    if (IsVideoFile(fileName))
        return ItemKind::Video;
    if (IsPhotoFile(fileName))
        return ItemKind::Photo;
    if (IsAudioFile(fileName))
        return ItemKind::Audio;
    if (IsTextFile(fileName))
        return ItemKind::Text;
    return ItemKind::Other;
}

} // namespace arkelo
