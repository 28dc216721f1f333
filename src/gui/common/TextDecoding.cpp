#include "TextDecoding.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace arkelo {

namespace {

// The ANSI code page of the program's Chinese interface; Qt reaches it through ICU.
constexpr const char *AnsiCodePage = "GBK";

} // namespace

QStringList TextEncodingNames()
{
    return {QStringLiteral("ANSI"), QStringLiteral("Unicode"), QStringLiteral("Big Endian Unicode"),
            QStringLiteral("UTF-8")};
}

QString DecodeText(const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    if (view.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(view.sliced(2));
    if (view.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(view.sliced(2));
    if (view.startsWith("\xEF\xBB\xBF"))
        return QStringDecoder(QStringDecoder::Utf8).decode(view.sliced(3));
    return QStringDecoder(AnsiCodePage).decode(view);
}

QByteArray EncodeText(const QString &text, TextEncoding encoding)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    lines.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    switch (encoding) {
    case TextEncoding::Ansi:
        return QStringEncoder(AnsiCodePage).encode(lines);
    case TextEncoding::Unicode:
        return QByteArray("\xFF\xFE") + QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(lines));
    case TextEncoding::BigEndianUnicode:
        return QByteArray("\xFE\xFF") + QByteArray(QStringEncoder(QStringEncoder::Utf16BE).encode(lines));
    case TextEncoding::Utf8:
        return QByteArray("\xEF\xBB\xBF") + lines.toUtf8();
    }
    return {};
}

} // namespace arkelo
