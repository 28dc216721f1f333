#pragma once

// The text panel's encodings: reading a text item's bytes the way the panel shows them, and
// writing the shown text back out in the encoding the user picks. QtCore only.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace arkelo {

// The save dialog's encodings, in the order of its list.
enum class TextEncoding { Ansi, Unicode, BigEndianUnicode, Utf8 };
// "ANSI", "Unicode", "Big Endian Unicode", "UTF-8".
QStringList TextEncodingNames();

// The text of a plain text item: FF FE is UTF-16LE, FE FF UTF-16BE, EF BB BF UTF-8 (the
// mark is not part of the text), anything else the ANSI code page, GBK.
QString DecodeText(const QByteArray &bytes);

// The bytes of a saved text: the encoding's mark ("ANSI" has none) and the text with every
// line end as CR LF. Characters GBK cannot hold become "?" in "ANSI".
QByteArray EncodeText(const QString &text, TextEncoding encoding);

} // namespace arkelo
