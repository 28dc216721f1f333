#pragma once

// The encrypt dialog's messages that depend on what happened.

#include "core/archive/ArchiveError.h"

#include <QString>

namespace arkelo {

// The warning for a file that failed alone (IsFileOnlyFailure), or empty when its row's
// "失败" says enough.
QString FileFailureText(ArchiveErrorCode code, const QString &path);

// "加密文件完成，其中加密成功%d个，加密失败%d个。"
QString EncryptSummaryText(int succeeded, int failed);

// A row's status: its file was encrypted ("成功"); and then undone with the rest of a batch
// that did not finish ("已撤销").
QString SucceededStatusText();
QString UndoneStatusText();

// What an aborted batch tells: the archive is as before, `undone` finished files included.
QString EncryptAbortedText(int undone);

// "加密档案里的文件总数不能超过%d个，已超过%d个。"
QString TooManyNodesText(qint64 over);

} // namespace arkelo
