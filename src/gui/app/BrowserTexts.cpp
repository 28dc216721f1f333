/*
 * Turns sizes, dimensions, play times and kind indexes into display texts, with no state kept
 * between calls.
 */
#include "BrowserTexts.h"

#include <QLocale>

namespace arkelo {

QString SizeText(int64_t bytes)
{
    // Rounds up to whole kilobytes: 1 and 1024 bytes give 1, 1025 gives 2. Subtracting first
    // avoids the overflow that adding 1023 could cause.
    const qlonglong kilobytes = bytes <= 0 ? 0 : (bytes - 1) / 1024 + 1;
    // "#,0" groups thousands in every locale, the C locale included.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(kilobytes) + QStringLiteral(" KB");
}

QString PictureSizeText(int32_t width, int32_t height)
{
    return QStringLiteral("%1 * %2").arg(width).arg(height);
}

QString FormatPlayTime(int64_t microseconds)
{
    // Fractions are dropped and negative times count as zero: 3725900000 gives 3725 seconds, shown
    // as 01:02:05.
    const int64_t seconds = microseconds > 0 ? microseconds / 1000000 : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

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
