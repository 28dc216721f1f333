#include "CrcWarning.h"

namespace arkelo {

QString CrcMismatchText()
{
    return QStringLiteral("不明原因导致CRC32检验码错误，解密文件与原文件可能发生更改。");
}

} // namespace arkelo
