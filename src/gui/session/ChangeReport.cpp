#include "ChangeReport.h"

#include "core/archive/NodeTable.h"
#include "gui/common/Dialogs.h"

#include <QCoreApplication>

namespace arkelo {

QString ArchiveErrorReason(const ArchiveError &error)
{
    switch (error.code) {
    case ArchiveErrorCode::ChangedOnDisk:
        // The window shows the file as it is afterwards (it reloads it), so no reopening is asked.
        return QCoreApplication::translate("ChangeReport", "加密档案在打开之后被其他程序修改过，这次的修改没有保存。");
    case ArchiveErrorCode::Busy:
        return QCoreApplication::translate("ChangeReport", "加密档案正在被其他程序修改，请稍后再试。");
    default:
        return error.message;
    }
}

bool SaveNodeTableOrReport(QWidget *owner, ArchiveTree &tree, const QString &archiveFileName,
                           const std::function<QString()> &showDisk)
{
    return ReportTableChange(owner, SaveNodeTable(tree, archiveFileName), archiveFileName, showDisk);
}

bool ReportTableChange(QWidget *owner, const ArchiveError &error, const QString &archiveFileName,
                       const std::function<QString()> &showDisk)
{
    if (error) {
        // The name may be the open archive's own, which showDisk() lets go of when it closes it.
        const QString fileName = archiveFileName;
        const QString shown = showDisk();
        ShowError(owner, QCoreApplication::translate("ChangeReport", "保存加密档案的文件列表失败。\n\n加密档案文件名: %1\n原因: %2\n\n%3")
                             .arg(fileName, ArchiveErrorReason(error), shown));
    }
    return error.ok();
}

} // namespace arkelo
