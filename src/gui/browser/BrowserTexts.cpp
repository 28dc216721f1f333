/*
 * Turns a node's image index into the translated name of its kind; 0, negative numbers and numbers
 * above 5 all take the default, so the result is never left unset.
 */
#include "BrowserTexts.h"

#include <QCoreApplication>

namespace arkelo {

QString KindTypeText(int32_t imageIndex)
{
    switch (imageIndex) {
    case 1: return QCoreApplication::translate("BrowserTexts", "文件夹");
    case 2: return QCoreApplication::translate("BrowserTexts", "视频文件");
    case 3: return QCoreApplication::translate("BrowserTexts", "照片文件");
    case 4: return QCoreApplication::translate("BrowserTexts", "音频文件");
    case 5: return QCoreApplication::translate("BrowserTexts", "文本文件");
    default: return QCoreApplication::translate("BrowserTexts", "其它文件");
    }
}

} // namespace arkelo
