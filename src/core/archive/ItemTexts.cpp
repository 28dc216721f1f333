/*
 * Turns an item's byte count, picture dimensions and play length into display text; the size text
 * builds on the digit grouping, and nothing is kept between calls.
 */
#include "ItemTexts.h"

#include <QLocale>

namespace arkelo {

QChar GroupSeparator()
{
    const QString separator = QLocale().groupSeparator();
    return separator.size() == 1 ? separator.front() : QLatin1Char(',');
}

QString GroupedNumber(int64_t number, QChar separator)
{
    QString digits = QString::number(number);
    const qsizetype first = number < 0 ? 1 : 0;
    // Working from the right keeps the positions still to visit valid, and stopping above `first`
    // keeps "-123" from becoming "-,123".
    for (qsizetype at = digits.size() - 3; at > first; at -= 3)
        digits.insert(at, separator);
    return digits;
}

QString SizeText(int64_t bytes, QChar separator)
{
    // Subtracting before dividing rounds up without the overflow that adding 1023 could cause near
    // the int64_t maximum.
    const int64_t kilobytes = bytes <= 0 ? 0 : (bytes - 1) / 1024 + 1;
    return GroupedNumber(kilobytes, separator) + QStringLiteral(" KB");
}

QString PictureSizeText(int32_t width, int32_t height)
{
    return QStringLiteral("%1 * %2").arg(width).arg(height);
}

QString FormatPlayTime(int64_t microseconds)
{
    const int64_t seconds = microseconds > 0 ? microseconds / 1000000 : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace arkelo
