/*
 * Puts the encrypt dialog's outcomes into translated sentences, with counts and paths filled into
 * numbered places.
 */
#include "EncryptTexts.h"

#include "core/archive/ArchiveFormat.h"
#include "core/archive/ItemKinds.h"

#include <QCoreApplication>

namespace arkelo {

// The path chooses between the video and the audio wording and is filled into it. On an empty
// result the dialog's fileDone shows no warning and lets the batch go on.
QString FileFailureText(ArchiveErrorCode code, const QString &path)
{
    switch (code) {
    case ArchiveErrorCode::MediaPackMissing:
        return QCoreApplication::translate("EncryptTexts", "解码器读取应用程序库文件失败。");
    case ArchiveErrorCode::MediaUnreadable:
        return (IsVideoFile(path) ? QCoreApplication::translate("EncryptTexts", "获取视频文件信息失败，中止加密文件“%1”。")
                                  : QCoreApplication::translate("EncryptTexts", "获取音频文件信息失败，中止加密文件“%1”。"))
            .arg(path);
    default:
        return {};
    }
}

QString EncryptSummaryText(int succeeded, int failed)
{
    return QCoreApplication::translate("EncryptTexts", "加密文件完成，其中加密成功%1个，加密失败%2个。").arg(succeeded).arg(failed);
}

// finishBatch compares status cells with this text to find the finished rows, so whatever writes
// the cell has to take it from here too.
QString SucceededStatusText()
{
    return QCoreApplication::translate("EncryptTexts", "成功");
}

QString UndoneStatusText()
{
    return QCoreApplication::translate("EncryptTexts", "已撤销");
}

QString EncryptAbortedText(int undone)
{
    return QCoreApplication::translate("EncryptTexts", "加密文件已中止，加密档案没有改变，已加密的%1个文件也已撤销。").arg(undone);
}

QString TooManyNodesText(qint64 over)
{
    return QCoreApplication::translate("EncryptTexts", "加密档案里的文件总数不能超过%1个，已超过%2个。").arg(MaxArchiveNodes).arg(over);
}

} // namespace arkelo
