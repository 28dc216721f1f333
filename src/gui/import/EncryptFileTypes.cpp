#include "EncryptFileTypes.h"

namespace arkelo {

namespace {

constexpr const char *VideoExtensions = "3GP ASF AVI AVM AVS DAT FLV MKV MOV MP4 MPEG MPG NSV OGM RM RMVB TP TS VOB WMV";
constexpr const char *PhotoExtensions = "BMP GIF JPEG JPG PNG";
constexpr const char *AudioExtensions = "AAC AC3 APE DTS FLAC M4A MKA MP2 MP3 MPA MPC OFR OGG RA TTA WAV WMA";
constexpr const char *TextExtensions = "TXT";

QString patterns(const QStringList &extensions)
{
    QStringList upper;
    QStringList lower;
    for (const QString &extension : extensions) {
        upper << QStringLiteral("*.") + extension;
        lower << QStringLiteral("*.") + extension.toLower();
    }
    return (upper + lower).join(u' ');
}

QStringList split(const char *extensions)
{
    return QString::fromLatin1(extensions).split(u' ');
}

} // namespace

QStringList EncryptFileTypeCaptions()
{
    return {QStringLiteral("所有文件(&A)..."), QStringLiteral("视频文件(&V)..."), QStringLiteral("照片文件(&P)..."),
            QStringLiteral("音频文件(&U)..."), QStringLiteral("文本文件(&T)...")};
}

QStringList EncryptFileFilters()
{
    const QStringList video = split(VideoExtensions);
    const QStringList photo = split(PhotoExtensions);
    const QStringList audio = split(AudioExtensions);
    const QStringList text = split(TextExtensions);
    const auto entry = [](const QString &name, const QStringList &extensions) {
        return QStringLiteral("%1 (%2)").arg(name, patterns(extensions));
    };
    return {entry(QStringLiteral("所有文件"), video + photo + audio + text), entry(QStringLiteral("视频文件"), video),
            entry(QStringLiteral("照片文件"), photo), entry(QStringLiteral("音频文件"), audio),
            entry(QStringLiteral("文本文件"), text)};
}

FileRequest EncryptFileRequest(int type)
{
    const QStringList filters = EncryptFileFilters();
    FileRequest request;
    request.filter = filters.join(QStringLiteral(";;"));
    request.selectedFilter = filters.value(type, filters.constFirst());
    return request;
}

} // namespace arkelo
