/*
 * Turns a decrypt job's result into the messages shown to the user. The lists of renamed and
 * undecrypted items go through one helper that limits their length and gives an empty string for
 * no lines. The closing message takes two steps: SummaryOf reduces the result to numbers, and
 * DecryptSummaryText words them.
 */
#include "DecryptTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <unordered_set>

namespace arkelo {

namespace {

// A hostile archive can rename thousands of items; the box lists the first ones.
constexpr qsizetype ListedLines = 20;

// With 25 lines the box has the heading, the first 20 and a closing line that gives the total of
// 25, not the 5 left out.
QString listed(const QString &heading, const QStringList &lines)
{
    if (lines.isEmpty())
        return {};
    QStringList shown = lines.mid(0, ListedLines);
    if (lines.size() > ListedLines)
        shown << QCoreApplication::translate("DecryptTexts", "……等共 %1 项").arg(lines.size());
    return heading + u'\n' + shown.join(u'\n');
}

} // namespace

QString DirectoryFailedText(const QString &directory)
{
    return QCoreApplication::translate("DecryptTexts", "创建文件夹“%1”失败，中止解密。").arg(QDir::toNativeSeparators(directory));
}

QString ArchiveAsOutputText()
{
    return QCoreApplication::translate("DecryptTexts", "不能解密到加密档案本身，请选择其他文件名。");
}

QString RenamedFilesText(const DecryptJobResult &result)
{
    // Both places are filled by one arg call: a "%2" inside an archive's name stays text, where
    // chained calls would replace it.
    QStringList lines;
    for (const RenamedOnDisk &renamed : result.renamed)
        lines << QStringLiteral("“%1” → “%2”").arg(renamed.archiveName, renamed.diskName);
    // The full intended path is shown on the left, but only the new file name on the right.
    for (const DivertedFile &diverted : result.diverted)
        lines << QStringLiteral("“%1” → “%2”").arg(QDir::toNativeSeparators(diverted.intendedPath), QFileInfo(diverted.path).fileName());
    return listed(QCoreApplication::translate("DecryptTexts", "以下项目的名称不能直接用作文件名，已改用其他名称保存："), lines);
}

QString NotDecryptedText(const DecryptJobResult &result)
{
    QStringList lines;
    for (const DecryptedFile &file : result.files)
        if (file.outcome == DecryptedFile::Outcome::Damaged || file.outcome == DecryptedFile::Outcome::Blocked)
            lines << QStringLiteral("“%1”: %2").arg(QDir::toNativeSeparators(file.path), file.error.message);
    return listed(QCoreApplication::translate("DecryptTexts", "以下项目没有解密："), lines);
}

DecryptSummary SummaryOf(const DecryptJobResult &result)
{
    using Outcome = DecryptedFile::Outcome;
    DecryptSummary summary;
    // Finished speaks of the job as a whole: single items may still have been skipped or failed.
    summary.end = result.ok() ? DecryptSummary::End::Finished
                  : result.error.code == ArchiveErrorCode::Cancelled ? DecryptSummary::End::Cancelled
                                                                      : DecryptSummary::End::Failed;
    // Sets of nodes, so that an item counts once however many entries name it. A file with a CRC
    // mismatch is on the disk and counts as written.
    std::unordered_set<const ArchiveNode *> written;
    for (const DecryptedFile &file : result.files) {
        switch (file.outcome) {
        case Outcome::Written:
        case Outcome::CrcMismatch:
            written.insert(file.node);
            break;
        case Outcome::Skipped:
            ++summary.skipped;
            break;
        case Outcome::Damaged:
        case Outcome::Blocked:
            ++summary.failed;
            break;
        }
    }
    summary.written = int(written.size());
    // A name is made safe before the item is tried, so a skipped item can carry one too; and
    // an item can be both made safe and diverted.
    std::unordered_set<const ArchiveNode *> renamed;
    // Entries whose node was not written are left out, which keeps renamed from exceeding written.
    // An item in both lists adds one.
    for (const RenamedOnDisk &entry : result.renamed)
        if (written.count(entry.node))
            renamed.insert(entry.node);
    for (const DivertedFile &entry : result.diverted)
        if (written.count(entry.node))
            renamed.insert(entry.node);
    summary.renamed = int(renamed.size());
    // The error that ended the job is counted on top of the items: two damaged ones and an abort
    // give three failures.
    if (summary.end == DecryptSummary::End::Failed)
        ++summary.failed;
    return summary;
}

QString DecryptSummaryText(const DecryptSummary &summary)
{
    const QString heading = summary.end == DecryptSummary::End::Finished  ? QCoreApplication::translate("DecryptTexts", "解密完成。")
                            : summary.end == DecryptSummary::End::Cancelled ? QCoreApplication::translate("DecryptTexts", "解密已取消，其余文件没有解密。")
                                                                           : QCoreApplication::translate("DecryptTexts", "解密因错误中止，其余文件没有解密。");
    return heading
           + QCoreApplication::translate("DecryptTexts", "\n写入：%1 个文件（其中改名：%2 个）\n跳过：%3 个\n失败：%4 个")
                 .arg(summary.written)
                 .arg(summary.renamed)
                 .arg(summary.skipped)
                 .arg(summary.failed);
}

} // namespace arkelo
