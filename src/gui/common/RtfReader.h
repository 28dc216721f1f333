#pragma once

// A small reader for RTF documents shown in the text panel: the text with its paragraphs and
// the character formatting a reader notices (bold, italic, underline, size, colour), the
// \uN and \'hh escapes in the document's code pages. Destinations it does not show (font
// and colour tables, pictures, fields' instructions, anything marked \*) are skipped.
// QtCore only, so that it is fuzzed on its own. Any input gives a result in time linear in
// its length: nesting, numbers and escapes from a hostile document are bounded.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace arkelo {

struct RtfFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24;         // font size in half points (\fsN)
    bool hasColour = false;      // false: the control's own text colour
    uint32_t colour = 0;         // 0xRRGGBB when hasColour

    bool operator==(const RtfFormat &) const = default;
};

// A stretch of text in one format. Paragraphs end with "\n", \line breaks are U+2028.
struct RtfRun {
    QString text;
    RtfFormat format;
};

struct RtfText {
    std::vector<RtfRun> runs;
    QString plainText() const;
};

// Whether the content is an RTF document (it starts with "{\rtf").
bool IsRtf(const QByteArray &content);

RtfText ReadRtf(const QByteArray &document);

} // namespace arkelo
