#include "DecryptTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace arkelo {

namespace {

// A hostile archive can rename thousands of items; the box lists the first ones.
constexpr qsizetype ListedLines = 20;

QString listed(const QString &heading, const QStringList &lines)
{
    if (lines.isEmpty())
        return {};
    QStringList shown = lines.mid(0, ListedLines);
    if (lines.size() > ListedLines)
        shown << QStringLiteral("……等共 %1 项").arg(lines.size());
    return heading + u'\n' + shown.join(u'\n');
}

} // namespace

QString DirectoryFailedText(const QString &directory)
{
    return QStringLiteral("创建文件夹“%1”失败，中止解密。").arg(QDir::toNativeSeparators(directory));
}

QString ArchiveAsOutputText()
{
    return QStringLiteral("不能解密到加密档案本身，请选择其他文件名。");
}

QString RenamedFilesText(const DecryptJobResult &result)
{
    QStringList lines;
    for (const RenamedOnDisk &renamed : result.renamed)
        lines << QStringLiteral("“%1” → “%2”").arg(renamed.archiveName, renamed.diskName);
    for (const DivertedFile &diverted : result.diverted)
        lines << QStringLiteral("“%1” → “%2”").arg(QDir::toNativeSeparators(diverted.intendedPath), QFileInfo(diverted.path).fileName());
    return listed(QStringLiteral("以下项目的名称不能直接用作文件名，已改用其他名称保存："), lines);
}

QString NotDecryptedText(const DecryptJobResult &result)
{
    QStringList lines;
    for (const DecryptedFile &file : result.files)
        if (file.outcome == DecryptedFile::Outcome::Damaged || file.outcome == DecryptedFile::Outcome::Blocked)
            lines << QStringLiteral("“%1”: %2").arg(QDir::toNativeSeparators(file.path), file.error.message);
    return listed(QStringLiteral("以下项目没有解密："), lines);
}

} // namespace arkelo
