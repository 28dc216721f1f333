#include "ItemKinds.h"

#include "NameRules.h"

namespace arkelo {
namespace {

const QString &videoList()
{
    static const QString list = QStringLiteral(
        "*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;*.VOB;*.WMV");
    return list;
}

const QString &photoList()
{
    static const QString list = QStringLiteral("*.BMP;*.GIF;*.JPEG;*.JPG;*.PNG;");
    return list;
}

const QString &audioList()
{
    static const QString list = QStringLiteral(
        "*.AAC;*.AC3;*.APE;*.DTS;*.FLAC;*.M4A;*.MKA;*.MP2;*.MP3;*.MPA;*.MPC;*.OFR;*.OGG;*.RA;*.TTA;*.WAV;*.WMA;");
    return list;
}

// Only ASCII letters change case, so no locale can make a non-ASCII extension match.
QString upperAscii(QString text)
{
    for (QChar &c : text)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return text;
}

// An exact entry of the list: ".MP4" matches "*.MP4;", ".M" or a bare "." matches nothing.
bool extensionInList(const QString &fileName, const QString &list)
{
    const QString extension = upperAscii(NameExtension(FileNameWithoutFolder(fileName)));
    if (extension.size() < 2)
        return false;
    const QString entry = u'*' + extension;
    for (QStringView listed : QStringView(list).split(u';'))
        if (listed == entry)
            return true;
    return false;
}

} // namespace

bool IsVideoFile(const QString &fileName) { return extensionInList(fileName, videoList()); }
bool IsPhotoFile(const QString &fileName) { return extensionInList(fileName, photoList()); }
bool IsAudioFile(const QString &fileName) { return extensionInList(fileName, audioList()); }

bool IsTextFile(const QString &fileName)
{
    return upperAscii(NameExtension(FileNameWithoutFolder(fileName))) == u".TXT";
}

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
