/*
 * Measures text in terminal cells for padding, and writes out characters that a terminal would act
 * on. Both public escapers run the same loop and differ only in how they treat backslashes and
 * line feeds. Text has to be escaped before it is measured, since an escape is longer than what it
 * replaces: ESC becomes the four cells of \x1b.
 */
#include "TextColumns.h"

#include <QList>

namespace arkelo::cli {
namespace {

bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
        || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
        || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F)
        || (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

int DisplayWidth(QStringView text)
{
    int width = 0;
    // Counted by code point, not by UTF-16 unit: U+1F600 is two units but one character, two cells
    // wide.
    for (const uint unit : text.toUcs4()) {
        const auto c = static_cast<char32_t>(unit);
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        width += isWide(c) ? 2 : 1;
    }
    return width;
}

QString PadToWidth(const QString &text, int width, bool alignLeft)
{
    // Text that is already too wide is returned whole, never cut. One wide character and an "a"
    // take 3 cells, so a width of 5 adds 2 spaces.
    const QString padding(qMax(0, width - DisplayWidth(text)), u' ');
    return alignLeft ? text + padding : padding + text;
}

namespace {

bool isBidiControl(char16_t u)
{
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

enum class Escaping { Name, Message };

QString escapeForTerminal(QStringView text, Escaping escaping)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Has to come first, or the next two branches would escape what a message may keep.
        if (escaping == Escaping::Message && (u == u'\\' || u == u'\n'))
            escaped += c;
        else if (u == u'\\')
            escaped += QLatin1String("\\\\");
        else if (u == u'\n')
            escaped += QLatin1String("\\n");
        else if (u == u'\t')
            escaped += QLatin1String("\\t");
        else if (u == u'\r')
            escaped += QLatin1String("\\r");
        else if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            escaped += QStringLiteral("\\x%1").arg(static_cast<uint>(u), 2, 16, QLatin1Char('0'));
        else if (isBidiControl(u))
            escaped += QStringLiteral("\\u%1").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

} // namespace

QString EscapeControlChars(QStringView text)
{
    return escapeForTerminal(text, Escaping::Name);
}

QString DefuseMessage(QStringView text)
{
    return escapeForTerminal(text, Escaping::Message);
}

} // namespace arkelo::cli
