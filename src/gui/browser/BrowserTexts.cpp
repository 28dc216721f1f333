#include "BrowserTexts.h"

namespace arkelo {

QString KindTypeText(int32_t imageIndex)
{
    switch (imageIndex) {
    case 1: return QStringLiteral("文件夹");
    case 2: return QStringLiteral("视频文件");
    case 3: return QStringLiteral("照片文件");
    case 4: return QStringLiteral("音频文件");
    case 5: return QStringLiteral("文本文件");
    default: return QStringLiteral("其它文件");
    }
}

} // namespace arkelo
