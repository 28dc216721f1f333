/*
 * Builds the translated CRC-32 mismatch warning, with the given name shown using native path
 * separators.
 */
#include "CrcWarning.h"

#include <QCoreApplication>
#include <QDir>

namespace arkelo {

QString CrcMismatchText(const QString &name)
{
    return QCoreApplication::translate("CrcWarning", "不明原因导致“%1”的CRC32检验码错误，解密文件与原文件可能发生更改。")
        .arg(QDir::toNativeSeparators(name));
}

} // namespace arkelo
