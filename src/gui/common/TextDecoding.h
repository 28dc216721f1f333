#pragma once

// The text panel's encodings: reading a text item's bytes the way the panel shows them, and
// writing the shown text back out in the encoding the user picks. QtCore only.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace arkelo {

// The save dialog's encodings, in the order of its list: UTF-8 first, as nearly every Linux
// program writes it. UTF-16 always carries its byte-order mark (a text without one is read as
// UTF-8 or GBK); UTF-8 only when the user picks the entry that asks for it.
enum class TextEncoding { Utf8, Utf8WithMark, Utf16LE, Utf16BE, Gbk };
// "UTF-8", "UTF-8 (带 BOM)", "UTF-16 LE", "UTF-16 BE", "GBK (ANSI)".
QStringList TextEncodingNames();

// How a text's lines end.
enum class LineEnd { Lf, CrLf, Cr };

// The line end the text uses first; `none` when it has no line break.
LineEnd FirstLineEnd(QStringView text, LineEnd none = LineEnd::Lf);

// The text of a plain text item: FF FE is UTF-16LE, FE FF UTF-16BE, EF BB BF UTF-8 (the
// mark is not part of the text); without a mark it is UTF-8 when the bytes are valid UTF-8,
// else the ANSI code page of Chinese Windows, GBK.
QString DecodeText(const QByteArray &bytes);

// The bytes of a saved text: the encoding's mark, if it has one, and the text with every line
// end ("\n", "\r\n", "\r") as `lineEnd`. Characters GBK cannot hold become "?" in GBK.
QByteArray EncodeText(const QString &text, TextEncoding encoding, LineEnd lineEnd);

} // namespace arkelo
