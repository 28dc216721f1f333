/*
 * Turns numbers from item records into display text: sizes, picture sizes, play lengths and kind
 * names. The forms without a separator ask the system locale for one and pass it on, so the
 * grouping itself depends only on its arguments.
 */
#include "ItemTexts.h"

#include <QLocale>

namespace arkelo::cli {

namespace {
QChar systemSeparator()
{
    // QLocale gives a string, but grouping inserts a single QChar; an empty or longer separator
    // falls back to a comma.
    const QString separator = QLocale::system().groupSeparator();
    return separator.size() == 1 ? separator.front() : QLatin1Char(',');
}
} // namespace

QString GroupedNumber(int64_t number)
{
    return GroupedNumber(number, systemSeparator());
}

QString GroupedNumber(int64_t number, QChar separator)
{
    QString digits = QString::number(number);
    const qsizetype first = number < 0 ? 1 : 0;
    // Works from the right, so an insertion never shifts a position still to come. 1024 has four
    // digits and gets its separator at 1; for -123, first is 1, which stops one landing after the
    // minus sign.
    for (qsizetype at = digits.size() - 3; at > first; at -= 3)
        digits.insert(at, separator);
    return digits;
}

QString SizeText(int64_t bytes)
{
    return SizeText(bytes, systemSeparator());
}

QString SizeText(int64_t bytes, QChar separator)
{
    // Division truncates towards zero, which already rounds negative counts up.
    int64_t kib = bytes / 1024;
    // A started KiB counts as whole: 1025 bytes give 1 with remainder 1, so 2 KB, while 0 stays 0
    // KB.
    if (bytes % 1024 > 0)
        ++kib;
    return GroupedNumber(kib, separator) + QStringLiteral(" KB");
}

QString PictureSizeText(int32_t width, int32_t height)
{
    return QString::asprintf("%d * %d", width, height);
}

QString FormatPlayTime(int64_t microseconds)
{
    // Division truncates towards zero, so -1 becomes 0 seconds.
    const long long seconds = microseconds / 1000000;
    return QString::asprintf("%.2lld:%.2lld:%.2lld", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

QString KindText(int imageIndex)
{
    switch (imageIndex) {
    case 0: return QStringLiteral("Archive");
    case 1: return QStringLiteral("Folder");
    case 2: return QStringLiteral("Video file");
    case 3: return QStringLiteral("Photo file");
    case 4: return QStringLiteral("Audio file");
    case 5: return QStringLiteral("Text file");
    default: return QStringLiteral("Other file");
    }
}

QString KindName(int imageIndex)
{
    switch (imageIndex) {
    case 0: return QStringLiteral("root");
    case 1: return QStringLiteral("folder");
    case 2: return QStringLiteral("video");
    case 3: return QStringLiteral("photo");
    case 4: return QStringLiteral("audio");
    case 5: return QStringLiteral("text");
    default: return QStringLiteral("other");
    }
}

} // namespace arkelo::cli
