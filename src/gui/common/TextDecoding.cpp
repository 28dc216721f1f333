/*
 * Converts between a text item's bytes and a QString. Decoding looks for a byte-order mark first,
 * then tries strict UTF-8 and falls back to GBK. Encoding brings all line ends to one form before
 * it converts the characters.
 */
#include "TextDecoding.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>

namespace arkelo {

namespace {

// The ANSI code page of the program's Chinese interface; Qt reaches it through ICU.
constexpr const char *AnsiCodePage = "GBK";

QString LineEndText(LineEnd lineEnd)
{
    switch (lineEnd) {
    case LineEnd::Lf: return QStringLiteral("\n");
    case LineEnd::CrLf: return QStringLiteral("\r\n");
    case LineEnd::Cr: return QStringLiteral("\r");
    }
    return {};
}

} // namespace

QStringList TextEncodingNames()
{
    return {QStringLiteral("UTF-8"), QCoreApplication::translate("TextDecoding", "UTF-8 (带 BOM)"), QStringLiteral("UTF-16 LE"),
            QStringLiteral("UTF-16 BE"), QStringLiteral("GBK (ANSI)")};
}

LineEnd FirstLineEnd(QStringView text, LineEnd none)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return LineEnd::Lf;
        // The bounds check lets a "\r" as the last character count as Cr. Only the first break
        // decides: "a\rb\n" gives Cr.
        if (text[i] == u'\r')
            return i + 1 < text.size() && text[i + 1] == u'\n' ? LineEnd::CrLf : LineEnd::Cr;
    }
    return none;
}

QString DecodeText(const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    // The mark is cut off before decoding: FF FE 41 00 leaves 41 00, which is "A".
    if (view.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(view.sliced(2));
    if (view.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(view.sliced(2));
    if (view.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8).decode(view.sliced(3));
    // Stateless makes a sequence cut short at the end an error, where a stateful decoder would
    // wait for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs on assignment to the QString, so hasError() means something only after
    // this line.
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return QStringDecoder(AnsiCodePage).decode(view);
}

QByteArray EncodeText(const QString &text, TextEncoding encoding, LineEnd lineEnd)
{
    QString lines = text;
    // "\r\n" must go first, or the next step would turn it into two line breaks. "a\r\nb\rc"
    // becomes "a\nb\nc", and CrLf then expands each "\n".
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    if (lineEnd != LineEnd::Lf)
        lines.replace(QStringLiteral("\n"), LineEndText(lineEnd));
    switch (encoding) {
    case TextEncoding::Utf8:
        return lines.toUtf8();
    case TextEncoding::Utf8WithMark:
        // The encoders write no mark by default, so it is put in front by hand here and for
        // UTF-16.
        return QByteArray("\xEF\xBB\xBF") + lines.toUtf8();
    case TextEncoding::Utf16LE:
        return QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(lines));
    case TextEncoding::Utf16BE:
        return QByteArray("\xFE\xFF") + QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(lines));
    case TextEncoding::Gbk:
        return QStringEncoder(AnsiCodePage).encode(lines);
    }
    return {};
}

} // namespace arkelo
