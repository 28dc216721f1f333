/*
 * Turns RTF bytes into runs of formatted text in one pass. read() sends each byte to the group,
 * control or character methods, which add text or change m_state; an opening brace saves that
 * state on m_stack and its closing brace restores it. Plain bytes gather in m_bytes until
 * flushBytes() decodes them in the code page then in force, so a change of format or font has to
 * flush first. Text is kept only while showing() holds. The font and colour tables fill members
 * that later text looks up, so they must come before the text that uses them.
 */
#include "RtfReader.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <map>
#include <string_view>
#include <utility>

namespace arkelo {

namespace {

// Deeper groups are hostile or broken; their content is dropped rather than stacked.
constexpr int MaxDepth = 200;
// Parameters are 16-bit in practice; a longer one is saturated, never overflowed.
constexpr int64_t MaxParameter = 1'000'000'000;
constexpr int MaxUnicodeSkip = 16;
constexpr int MaxHalfPoints = 3276;  // the rich edit's largest size, 1638 points
// The ANSI code page of the program's Chinese interface.
constexpr int DefaultCodePage = 936;

// Where a group's characters go: Text is shown, Skip is dropped, and the two tables fill
// m_fontCodePages and m_colours instead.
enum class Destination { Text, Skip, FontTable, ColourTable };

struct GroupState {
    RtfFormat format;
    Destination destination = Destination::Text;
    int font = -1;
    int unicodeSkip = 1;
};

// The code page of a font's \fcharsetN, 0 when the document's own applies.
int charsetCodePage(int64_t charset)
{
    switch (charset) {
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    // Also for charsets not listed, so that currentCodePage() falls back to the document's code
    // page.
    default: return 0;
    }
}

QByteArray codecName(int codePage)
{
    switch (codePage) {
    case 936: return "GBK";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "windows-949";
    case 874: return "windows-874";
    case 65001: return "UTF-8";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 866: return "IBM866";
    case 10000: return "macintosh";
    case 20127: return "US-ASCII";
    default:
        if (codePage >= 1250 && codePage <= 1258)
            return "windows-" + QByteArray::number(codePage);
        // The ISO numbers map by subtraction: 28591 gives ISO-8859-1, 28599 gives ISO-8859-9.
        if (codePage >= 28591 && codePage <= 28599)
            return "ISO-8859-" + QByteArray::number(codePage - 28590);
        return "GBK";
    }
}

// Destinations whose text is not part of what the document shows.
bool isSkippedDestination(std::string_view word)
{
    // A field's instruction (fldinst) is skipped, while its result (fldrslt) is not listed and so
    // is read as text.
    static constexpr std::array<std::string_view, 29> skipped = {
        "author",     "buptim",  "colorschememapping", "comment",    "creatim",   "datastore",
        "doccomm",    "fldinst", "footer",             "footerf",    "footerl",   "footerr",
        "footnote",   "header",  "headerf",            "headerl",    "headerr",   "info",
        "keywords",   "latentstyles", "listoverridetable", "listtable", "object", "operator",
        "pict",       "revtbl",  "stylesheet",         "themedata",  "title",
    };
    return std::find(skipped.begin(), skipped.end(), word) != skipped.end();
}

// Refers to the document without copying it, so the document must outlive the reader. One reader
// serves one read(), which moves the result out.
class Reader {
public:
    explicit Reader(const QByteArray &document) : m_in(document) {}

    RtfText read()
    {
        while (m_pos < m_in.size() && !m_finished) {
            const char c = m_in[m_pos++];
            switch (c) {
            case '{': openGroup(); break;
            case '}': closeGroup(); break;
            case '\\': controlSequence(); break;
            // Raw line breaks only wrap the source; breaks in the shown text come from words such
            // as \par.
            case '\r':
            case '\n': break;
            default: character(c); break;
            }
        }
        // A document that ends before its last closing brace may still have bytes waiting.
        flushBytes();
        return std::move(m_out);
    }

private:
    // m_dropped is tested as well, because opening a dropped group leaves m_state as it was, which
    // may be Text.
    bool showing() const { return m_dropped == 0 && m_state.destination == Destination::Text; }

    void openGroup()
    {
        flushBytes();
        m_skipChars = 0;
        // Past the limit groups are only counted, so that closing braces still find their
        // partners: with 200 open, two more take m_dropped to 2, and their two closing braces
        // bring it back to 0 with the stack untouched.
        if (m_dropped > 0 || m_stack.size() >= size_t(MaxDepth)) {
            ++m_dropped;
            return;
        }
        m_stack.push_back(m_state);
        // "{\*\word" marks a destination that may be skipped when not understood; we
        // understand none of them.
        if (QByteArrayView(m_in).sliced(m_pos).startsWith("\\*"))
            m_state.destination = Destination::Skip;
    }

    void closeGroup()
    {
        // The waiting bytes belong to this group's format and font, so they are decoded before the
        // outer state returns.
        flushBytes();
        m_skipChars = 0;
        if (m_dropped > 0) {
            --m_dropped;
            return;
        }
        if (m_stack.empty())
            return;
        // The last entry may lack its ';'. Only the brace that leaves the table ends it, not that
        // of a group nested inside.
        if (m_state.destination == Destination::ColourTable && m_stack.back().destination != Destination::ColourTable)
            endColourEntry(false);
        m_state = m_stack.back();
        m_stack.pop_back();
        // The document ends with its outermost group; what follows is not shown.
        m_finished = m_stack.empty();
    }

    void character(char c)
    {
        if (m_state.destination == Destination::ColourTable && c == ';') {
            endColourEntry(true);
            return;
        }
        if (!showing())
            return;
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        if (c == '\t') {
            appendText(QStringLiteral("\t"));
            return;
        }
        m_bytes.append(c);
    }

    void controlSequence()
    {
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isLetter(m_in[m_pos]))
            ++m_pos;
        const std::string_view word(m_in.constData() + start, size_t(m_pos - start));
        bool hasParameter = false;
        int64_t parameter = 0;
        bool negative = false;
        // A minus belongs to the word only when a digit follows; otherwise it stays in the input
        // as text.
        if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() && isDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
            hasParameter = true;
            // Limiting after each digit keeps the next multiplication far inside 64 bits, and the
            // result fits an int where it is cast later.
            parameter = std::min(MaxParameter, parameter * 10 + (m_in[m_pos] - '0'));
            ++m_pos;
        }
        if (negative)
            parameter = -parameter;
        // One space ends the word and is not text; a second one would be shown.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        controlWord(word, hasParameter, parameter);
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\'': hexByte(); break;
        case '\\':
        case '{':
        case '}': character(c); break;
        case '~': symbolText(QChar(0x00A0)); break;
        case '_': symbolText(QChar(0x2011)); break;
        case '\r':
        case '\n': symbolText(QChar(u'\n')); break;
        default: break;  // \- optional hyphen, \* outside a group's start, and the unknown
        }
    }

    void hexByte()
    {
        // An escape cut off by the end of the input ends the reading.
        if (m_pos + 2 > m_in.size())
            return void(m_pos = m_in.size());
        const int high = hexValue(m_in[m_pos]);
        const int low = hexValue(m_in[m_pos + 1]);
        if (high < 0 || low < 0)
            return;  // not an escape after all: its characters are read as text
        m_pos += 2;
        if (!showing())
            return;
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        // For \'c4 this gives 12 << 4 | 4 = 0xC4, which may be only the first half of a
        // double-byte character.
        m_bytes.append(char(high << 4 | low));
    }

    void controlWord(std::string_view word, bool hasParameter, int64_t parameter)
    {
        // A bare \b turns bold on, as does any number but zero; \b0 turns it off.
        const bool on = !hasParameter || parameter != 0;
        if (word == "bin") {
            // Binary data of the given length follows, in any destination.
            m_pos = std::min(m_in.size(), m_pos + qsizetype(std::max<int64_t>(0, parameter)));
            return;
        }
        // Handled before the general words, since \f here names the entry being defined, while in
        // text it selects a font.
        if (m_state.destination == Destination::FontTable) {
            if (word == "f")
                m_tableFont = int(parameter);
            else if (word == "fcharset" && m_tableFont >= 0)
                m_fontCodePages[m_tableFont] = charsetCodePage(parameter);
            return;
        }
        if (m_state.destination == Destination::ColourTable) {
            const int value = int(std::clamp<int64_t>(parameter, 0, 255));
            if (word == "red")
                m_colour.red = value;
            else if (word == "green")
                m_colour.green = value;
            else if (word == "blue")
                m_colour.blue = value;
            // A word in the entry tells it from a bare ';', which stands for the automatic colour.
            m_colour.given = true;
            return;
        }
        if (word == "fonttbl")
            return setDestination(Destination::FontTable);
        if (word == "colortbl")
            return setDestination(Destination::ColourTable);
        if (isSkippedDestination(word))
            return setDestination(Destination::Skip);
        if (word == "ansicpg") {
            m_codePage = int(parameter);
            return;
        }
        if (word == "deff") {
            m_defaultFont = int(parameter);
            return;
        }
        if (word == "uc") {
            m_state.unicodeSkip = int(std::clamp<int64_t>(parameter, 0, MaxUnicodeSkip));
            return;
        }
        if (word == "u") {
            unicodeChar(parameter);
            return;
        }
        // The words below change only formatting or text, which means nothing in a group that is
        // not shown.
        if (!showing())
            return;
        if (word == "plain")
            setFormat(RtfFormat{});
        else if (word == "b")
            setFormat(with(&RtfFormat::bold, on));
        else if (word == "i")
            setFormat(with(&RtfFormat::italic, on));
        else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "ulwave" || word == "uldash")
            setFormat(with(&RtfFormat::underline, on));
        else if (word == "ulnone")
            setFormat(with(&RtfFormat::underline, false));
        else if (word == "fs" && parameter > 0)
            setFormat(with(&RtfFormat::halfPoints, int(std::min<int64_t>(parameter, MaxHalfPoints))));
        else if (word == "cf")
            setColour(parameter);
        else if (word == "f") {
            // Bytes already waiting were written in the old font, whose code page may differ.
            flushBytes();
            m_state.font = int(std::clamp<int64_t>(parameter, -1, MaxParameter));
        } else if (word == "par" || word == "row" || word == "sect" || word == "page")
            symbolText(QChar(u'\n'));
        else if (word == "line")
            symbolText(QChar(0x2028));
        else if (word == "tab" || word == "cell")
            symbolText(QChar(u'\t'));
        else if (word == "emdash")
            symbolText(QChar(0x2014));
        else if (word == "endash")
            symbolText(QChar(0x2013));
        else if (word == "bullet")
            symbolText(QChar(0x2022));
        else if (word == "lquote")
            symbolText(QChar(0x2018));
        else if (word == "rquote")
            symbolText(QChar(0x2019));
        else if (word == "ldblquote")
            symbolText(QChar(0x201C));
        else if (word == "rdblquote")
            symbolText(QChar(0x201D));
    }

    // A copy of the current format with one field changed, so that setFormat() can still flush
    // under the old one.
    template <typename T>
    RtfFormat with(T RtfFormat::*field, T value) const
    {
        RtfFormat format = m_state.format;
        format.*field = value;
        return format;
    }

    void setFormat(const RtfFormat &format)
    {
        flushBytes();
        m_state.format = format;
    }

    void setColour(int64_t index)
    {
        RtfFormat format = m_state.format;
        // In "\colortbl;\red255\green0\blue0;" the first ';' makes entry 0 without a colour and
        // the second ends entry 1, so \cf1 gives 0xFF0000 while \cf0, or an index past the table,
        // gives no colour.
        format.hasColour = index > 0 && index < int64_t(m_colours.size()) && m_colours[size_t(index)].given;
        format.colour = format.hasColour ? m_colours[size_t(index)].rgb() : 0;
        setFormat(format);
    }

    void setDestination(Destination destination)
    {
        // A destination word opens its group; one found mid-text is taken as stray.
        if (m_state.destination == Destination::Text || destination == Destination::Skip)
            m_state.destination = destination;
        if (destination == Destination::ColourTable)
            m_colours.clear();
    }

    void unicodeChar(int64_t value)
    {
        if (!showing())
            return;
        if (value < 0)
            value += 65536;
        if (value >= 0 && value <= 0xFFFF)
            appendText(QString(QChar(char16_t(value))));
        m_skipChars = m_state.unicodeSkip;
    }

    void symbolText(QChar symbol)
    {
        if (!showing())
            return;
        m_skipChars = 0;
        appendText(QString(symbol));
    }

    void endColourEntry(bool explicitEnd)
    {
        // The closing brace adds an entry only if a colour was begun, so a table that ends in ';'
        // gets no extra one.
        if (explicitEnd || m_colour.given)
            m_colours.push_back(m_colour);
        m_colour = {};
    }

    void appendText(const QString &text)
    {
        flushBytes();
        if (text.isEmpty())
            return;
        // Text in an unchanged format joins the last run, so "\b\b0" between two words does not
        // split them.
        if (m_out.runs.empty() || !(m_out.runs.back().format == m_state.format))
            m_out.runs.push_back({{}, m_state.format});
        m_out.runs.back().text += text;
    }

    // Bytes of text and \'hh escapes wait here until the format or the code page changes,
    // so that a double-byte character split across two escapes decodes as one.
    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        // Emptied before decoding, because appendText() calls flushBytes() again and would
        // otherwise never stop.
        const QByteArray bytes = std::exchange(m_bytes, {});
        appendText(decoderFor(currentCodePage()).decode(bytes));
    }

    int currentCodePage() const
    {
        // The font's own charset goes first, then the document's \ansicpg, then the default. A
        // font listed with charset 0 is stored as 0 and so takes the document's.
        const int font = m_state.font >= 0 ? m_state.font : m_defaultFont;
        const auto found = m_fontCodePages.find(font);
        if (found != m_fontCodePages.end() && found->second != 0)
            return found->second;
        return m_codePage > 0 ? m_codePage : DefaultCodePage;
    }

    QStringDecoder &decoderFor(int codePage)
    {
        // Decoders are made once per code page and kept. Being stateless, they carry no half
        // character from one flush to the next.
        auto found = m_decoders.find(codePage);
        if (found == m_decoders.end())
            found = m_decoders
                        .emplace(codePage, QStringDecoder(codecName(codePage).constData(),
                                                          QStringConverter::Flag::Stateless))
                        .first;
        return found->second;
    }

    static bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    struct ColourEntry {
        int red = 0;
        int green = 0;
        int blue = 0;
        bool given = false;
        // Laid out as 0xRRGGBB: red 255, green 128, blue 0 gives 0xFF8000. Values were limited to
        // 255 on reading, so they cannot spill into each other.
        uint32_t rgb() const { return uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue); }
    };

    const QByteArray &m_in;
    qsizetype m_pos = 0;
    bool m_finished = false;
    GroupState m_state;
    // The saved states of the groups around the current one; empty outside the outermost group.
    std::vector<GroupState> m_stack;
    int m_dropped = 0;
    int m_skipChars = 0;
    int m_codePage = 0;
    int m_defaultFont = -1;
    // The font table entry that a following \fcharset applies to; -1 until the first \f.
    int m_tableFont = -1;
    std::map<int, int> m_fontCodePages;
    std::vector<ColourEntry> m_colours;
    ColourEntry m_colour;
    std::map<int, QStringDecoder> m_decoders;
    QByteArray m_bytes;
    RtfText m_out;
};

} // namespace

// Joins the runs with nothing between them, so a position here is the length of the runs before it
// plus the place within its run.
QString RtfText::plainText() const
{
    QString text;
    for (const RtfRun &run : runs)
        text += run.text;
    return text;
}

// Looks at the first bytes only; anything ahead of the brace, even a space, makes it false.
bool IsRtf(const QByteArray &content)
{
    return content.startsWith("{\\rtf");
}

// Reports no errors: broken input gives the text read from it, and empty input gives no runs.
RtfText ReadRtf(const QByteArray &document)
{
    return Reader(document).read();
}

} // namespace arkelo
