/*
 * Builds the captions and name filters that offer files by kind, and turns a kind's number into a
 * request for the open dialog. Captions and filters are separate lists tied only by position: the
 * index of a clicked menu action becomes `type`, which picks the filter here. An entry added or
 * moved in one list has to be matched in the other.
 */
#include "EncryptFileTypes.h"

#include "core/archive/ItemKinds.h"

#include <QCoreApplication>

namespace arkelo {

namespace {

// The extensions come without "*.": BMP and JPG give "*.BMP *.JPG *.bmp *.jpg", the names as
// listed first and then their lower-case forms.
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

} // namespace

QStringList EncryptFileTypeCaptions()
{
    return {QCoreApplication::translate("EncryptFileTypes", "所有文件(&A)..."),
            QCoreApplication::translate("EncryptFileTypes", "视频文件(&V)..."),
            QCoreApplication::translate("EncryptFileTypes", "照片文件(&P)..."),
            QCoreApplication::translate("EncryptFileTypes", "音频文件(&U)..."),
            QCoreApplication::translate("EncryptFileTypes", "文本文件(&T)...")};
}

QStringList EncryptFileFilters()
{
    const QStringList &video = ImportExtensions(ItemKind::Video);
    const QStringList &photo = ImportExtensions(ItemKind::Photo);
    const QStringList &audio = ImportExtensions(ItemKind::Audio);
    const QStringList &text = ImportExtensions(ItemKind::Text);
    const auto entry = [](const QString &name, const QStringList &extensions) {
        return QStringLiteral("%1 (%2)").arg(name, patterns(extensions));
    };
    // Any file can be encrypted, as "其它文件" when no kind claims it.
    return {QCoreApplication::translate("EncryptFileTypes", "所有文件 (*)"),
            entry(QCoreApplication::translate("EncryptFileTypes", "视频文件"), video),
            entry(QCoreApplication::translate("EncryptFileTypes", "照片文件"), photo),
            entry(QCoreApplication::translate("EncryptFileTypes", "音频文件"), audio),
            entry(QCoreApplication::translate("EncryptFileTypes", "文本文件"), text)};
}

FileRequest EncryptFileRequest(int type)
{
    const QStringList filters = EncryptFileFilters();
    FileRequest request;
    request.filter = filters.join(QStringLiteral(";;"));
    // 2 chooses the photo entry; a `type` outside the list falls back to the first entry, which
    // shows all files.
    request.selectedFilter = filters.value(type, filters.constFirst());
    return request;
}

} // namespace arkelo
