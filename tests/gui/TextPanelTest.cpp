// The text panel: encodings read and written byte for byte, the RTF reader (formatting,
// Chinese, skipped destinations, hostile input), and the panel's copy button, menu, word
// wrap and saving.

#include "ArchiveBuilder.h"
#include "GuiTestSupport.h"
#include "gui/browser/PreviewPanels.h"
#include "gui/common/RtfReader.h"
#include "gui/common/TextDecoding.h"
#include "gui/common/TextDocument.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

// "你好", a line break and "A".
const QString Sample = QStringLiteral("你好\nA");

TEST(TextDecoding, SavedTextCarriesTheMarkItsEncodingNeedsAndTheLineEndAsked)
{
    struct Case {
        TextEncoding encoding;
        LineEnd lineEnd;
        QByteArray bytes;
        // What an empty text becomes: just the mark, or nothing where the encoding has none.
        QByteArray empty;
    };
    // The first character, U+4F60, is 60 4F in UTF-16 LE, 4F 60 in UTF-16 BE and C4 E3 in GBK. The
    // UTF-16 rows give their length, 12 or 10, because they hold zero bytes, at the first of which
    // QByteArray would otherwise stop reading the literal.
    const Case cases[] = {
        {TextEncoding::Utf8, LineEnd::Lf, QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD\nA"), QByteArray()},
        {TextEncoding::Utf8, LineEnd::CrLf, QByteArray("\xE4\xBD\xA0\xE5\xA5\xBD\r\nA"), QByteArray()},
        {TextEncoding::Utf8WithMark, LineEnd::Lf, QByteArray("\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD\nA"),
         QByteArray("\xEF\xBB\xBF")},
        {TextEncoding::Utf16LE, LineEnd::CrLf, QByteArray("\xFF\xFE\x60\x4F\x7D\x59\r\0\n\0A\0", 12), QByteArray("\xFF\xFE")},
        {TextEncoding::Utf16BE, LineEnd::Cr, QByteArray("\xFE\xFF\x4F\x60\x59\x7D\0\r\0A", 10), QByteArray("\xFE\xFF")},
        {TextEncoding::Gbk, LineEnd::CrLf, QByteArray("\xC4\xE3\xBA\xC3\r\nA"), QByteArray()},
        {TextEncoding::Gbk, LineEnd::Lf, QByteArray("\xC4\xE3\xBA\xC3\nA"), QByteArray()},
    };
    for (const Case &c : cases) {
        // The names are indexed by the value of the encoding, so the list and the enum must keep
        // the same order; the list is checked in full below.
        const std::string name = TextEncodingNames().at(int(c.encoding)).toStdString() + " line end "
                                 + std::to_string(int(c.lineEnd));
        EXPECT_EQ(EncodeText(Sample, c.encoding, c.lineEnd).toHex(' '), c.bytes.toHex(' ')) << name;
        EXPECT_EQ(EncodeText(QString(), c.encoding, c.lineEnd), c.empty) << name;
        // Reading changes no line ends: a text written with CR LF comes back with CR LF. The
        // sample is copied first, as replace() works in place.
        EXPECT_EQ(DecodeText(c.bytes), QString(Sample).replace(u'\n', c.lineEnd == LineEnd::Lf     ? QStringLiteral("\n")
                                                                       : c.lineEnd == LineEnd::CrLf ? QStringLiteral("\r\n")
                                                                                                    : QStringLiteral("\r")))
            << "read back " << name;
    }
    EXPECT_EQ(TextEncodingNames(), (QStringList{QStringLiteral("UTF-8"), QStringLiteral("UTF-8 (带 BOM)"),
                                                QStringLiteral("UTF-16 LE"), QStringLiteral("UTF-16 BE"),
                                                QStringLiteral("GBK (ANSI)")}));
    // The text mixes a lone CR, a CR LF and a lone LF. The pair must count as one break, or b and
    // c would end up with an empty line between them.
    EXPECT_EQ(EncodeText(QStringLiteral("a\rb\r\nc\nd"), TextEncoding::Gbk, LineEnd::CrLf), QByteArray("a\r\nb\r\nc\r\nd"))
        << "every line end once";
    EXPECT_EQ(EncodeText(QStringLiteral("a\rb\r\nc\nd"), TextEncoding::Utf8, LineEnd::Lf), QByteArray("a\nb\nc\nd"));
}

TEST(TextDecoding, TextWithoutAMarkIsUtf8WhenValidElseGbk)
{
    struct Case {
        QByteArray bytes;
        QString text;
        const char *what;
    };
    // Without a mark the whole text is either UTF-8 or GBK, not a mixture. In 41 e4bda0 e5a5 the
    // last character lacks its third byte, so everything is read again as GBK: 41 is A, e4bd and
    // a0e5 are one character each, and the lone a5 left over gives nothing. With the UTF-8 mark in
    // front there is no such second reading, and the bad byte ff becomes U+FFFD.
    const Case cases[] = {
        {QByteArray::fromHex("e4b8ade69687"), QStringLiteral("中文"), "UTF-8 as Linux programs write it"},
        {QByteArray::fromHex("d6d0cec4cec4b1bea3acbaacc8abbdc7b1eab5e3a1a3"), QStringLiteral("中文文本，含全角标点。"),
         "GBK, not valid UTF-8"},
        {QByteArray::fromHex("41e4bda0e5a5"), QStringLiteral("A浣犲"), "UTF-8 cut inside a character is not valid UTF-8"},
        {"plain ASCII\r\n", QStringLiteral("plain ASCII\r\n"), "ASCII reads the same either way"},
        {QByteArray(), QString(), "empty"},
        {QByteArray::fromHex("efbbbf41ff42"), QStringLiteral("A\uFFFDB"),
         "a UTF-8 mark decides, even for bytes that are not UTF-8"},
        {QByteArray::fromHex("fffe2d4e"), QStringLiteral("中"), "UTF-16 LE mark"},
        {QByteArray::fromHex("feff4e2d"), QStringLiteral("中"), "UTF-16 BE mark"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeText(c.bytes), c.text) << c.what;
}

TEST(TextDecoding, FirstLineEndIsTheTextsOwn)
{
    struct Case {
        QString text;
        // The line end to return for a text without a break. It must not win over a break that is
        // there, so the cases with breaks give a different one.
        LineEnd none;
        LineEnd lineEnd;
    };
    // Later breaks do not count: a\nb\r\n is Lf although a CR LF follows. A CR as the very last
    // character is a line end of its own, with nothing after it to look at.
    const Case cases[] = {
        {QStringLiteral("a\nb\r\n"), LineEnd::CrLf, LineEnd::Lf},
        {QStringLiteral("a\r\nb\n"), LineEnd::Lf, LineEnd::CrLf},
        {QStringLiteral("a\rb\r\n"), LineEnd::Lf, LineEnd::Cr},
        {QStringLiteral("a\r"), LineEnd::Lf, LineEnd::Cr},
        {QStringLiteral("no break"), LineEnd::Lf, LineEnd::Lf},
        {QStringLiteral("no break"), LineEnd::CrLf, LineEnd::CrLf},
        {QString(), LineEnd::Cr, LineEnd::Cr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FirstLineEnd(c.text, c.none), c.lineEnd) << c.text.toStdString();
}

const QByteArray FormattedRtf =
    "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fswiss Arial;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "{\\*\\generator Riched20 10.0;}{\\info{\\title Secret}}\\viewkind4\\uc1\r\n"
    "\\pard\\f0\\fs20 Plain \\b bold\\b0  \\i it\\i0  \\ul under\\ulnone\\par\r\n"
    "\\cf1\\fs32 \\'d6\\'d0\\'ce\\'c4\\cf0\\fs20  \\u20320?\\u22909?\\par\r\n"
    "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}\\line\\tab end\\{\\}\\\\\\par\r\n"
    "}\r\ntrailing text after the document";

TEST(RtfReader, ShowsTextFormattingAndChinese)
{
    ASSERT_TRUE(IsRtf(FormattedRtf));
    EXPECT_FALSE(IsRtf("plain {\\rtf1 later"));
    const RtfText text = ReadRtf(FormattedRtf);
    // \par becomes a line feed and \line a U+2028, while the CR LF pairs of the RTF source itself
    // add nothing. Of the field only its result, "link", is shown, and the text after the last
    // closing brace is dropped.
    EXPECT_EQ(text.plainText(), QStringLiteral("Plain bold it under\n中文 你好\nlink\u2028\tend{}\\\n"));

    // Gives the format of the first run that holds the whole piece, so a piece must not span a
    // change of format. If there is none it records a failure and returns a default, which lets
    // the other checks still run.
    const auto formatOf = [&text](const QString &piece) {
        for (const RtfRun &run : text.runs)
            if (run.text.contains(piece))
                return run.format;
        ADD_FAILURE() << "no run holds " << piece.toStdString();
        return RtfFormat{};
    };
    EXPECT_TRUE(formatOf(QStringLiteral("bold")).bold);
    EXPECT_FALSE(formatOf(QStringLiteral("Plain")).bold);
    EXPECT_TRUE(formatOf(QStringLiteral("it")).italic);
    EXPECT_TRUE(formatOf(QStringLiteral("under")).underline);
    const RtfFormat chinese = formatOf(QStringLiteral("中文"));
    EXPECT_TRUE(chinese.hasColour);
    // The colour table opens with an empty entry, number 0, so \cf1 picks the red after it.
    EXPECT_EQ(chinese.colour, 0xFF0000u);
    // \fs counts in half points: 32 is 16 points, the size the panel test below finds in the
    // document.
    EXPECT_EQ(chinese.halfPoints, 32);
    EXPECT_FALSE(formatOf(QStringLiteral("你好")).hasColour) << "\\cf0 is the control's own colour";
    EXPECT_EQ(formatOf(QStringLiteral("你好")).halfPoints, 20);
}

TEST(RtfReader, EscapesAndCodePages)
{
    struct Case {
        QByteArray rtf;
        QString text;
        const char *what;
    };
    const Case cases[] = {
        {"{\\rtf1 \\'c4\\'e3\\'ba\\'c3}", QStringLiteral("你好"), "no code page named: GBK"},
        {"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}", QStringLiteral("café"), "\\ansicpg1252"},
        {"{\\rtf1\\ansi\\ansicpg65001 \\'e4\\'bd\\'a0}", QStringLiteral("你"), "\\ansicpg65001 is UTF-8"},
        {"{\\rtf1\\ansi\\ansicpg437 \\'82t\\'82}", QStringLiteral("été"), "\\ansicpg437"},
        {"{\\rtf1\\ansi\\ansicpg10000 \\'8e}", QStringLiteral("é"), "the Mac code page"},
        {"{\\rtf1\\ansicpg1252{\\fonttbl{\\f2\\fcharset134 x;}}\\f2 \\'c4\\'e3}", QStringLiteral("你"), "the font's charset wins"},
        {"{\\rtf1\\uc2 \\u-3913\\'81\\'82z}", QString(QChar(0xF0B7)) + u'z', "negative \\u and a skip of two escapes"},
        {"{\\rtf1\\uc0 \\u65 B}", QStringLiteral("AB"), "\\uc0 skips nothing"},
        {"{\\rtf1 a{\\u66 ?}?c}", QStringLiteral("aB?c"), "skipping ends with the group"},
        {"{\\rtf1 x\\~y\\-z\\_w}", QStringLiteral("x\u00A0yz\u2011w"), "control symbols"},
        {"{\\rtf1 {\\*\\unknown hidden}{\\pict\\bin6 }}}}}}}shown} after", QStringLiteral("shown"),
         "skipped destinations and binary data"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadRtf(c.rtf).plainText(), c.text) << c.what;
}

TEST(RtfReader, HostileDocumentsEndQuickly)
{
    // A reader that called itself once for each brace could run out of stack here. At this depth
    // the text is given up, while the hundred levels of the next case still show theirs.
    const QByteArray deep = "{\\rtf1 " + QByteArray(200000, '{') + "x" + QByteArray(200000, '}') + "}";
    struct Case {
        QByteArray rtf;
        QString text;
        const char *what;
    };
    const Case cases[] = {
        {deep, QString(), "nesting far deeper than any document"},
        {"{\\rtf1 " + QByteArray(100, '{') + "x" + QByteArray(100, '}') + "y}", QStringLiteral("xy"), "ordinary nesting"},
        {"{\\rtf1\\fs99999999999999999999999 a\\cf99999999999 b\\u99999999999 c\\uc99999999999 \\u65 d}",
         QStringLiteral("abA"), "huge numbers (an unusable \\u still skips its fallback)"},
        {"{\\rtf1 a\\bin99999999999 b}", QStringLiteral("a"), "binary data past the end"},
        {"{\\rtf1 a\\'", QStringLiteral("a"), "an escape cut off"},
        {"{\\rtf1 a\\'4", QStringLiteral("a"), "half an escape"},
        {"{\\rtf1 a\\'zz}", QStringLiteral("azz"), "no hex digits"},
        {"{\\rtf1 \\'d6", QString(), "half a double-byte character is dropped"},
        {"{\\rtf1 a\\", QStringLiteral("a"), "a backslash at the end"},
        {"{\\rtf1 a}}}}}b", QStringLiteral("a"), "closing braces past the document"},
        {"{\\rtf1 -\\par-" + QByteArray(5000, 'z'), QStringLiteral("-\n-") + QString(5000, u'z'), "never closed"},
    };
    for (const Case &c : cases) {
        const RtfText text = ReadRtf(c.rtf);
        EXPECT_EQ(text.plainText(), c.text) << c.what;
        // Each run must come out with a usable size, even when \fs asks for an enormous one.
        for (const RtfRun &run : text.runs)
            EXPECT_TRUE(run.format.halfPoints > 0 && run.format.halfPoints <= 3276) << c.what;
    }
}

// A line of `length` letters a to z over and over, no spaces: cut at exactly LinePiece.
QString Letters(int length)
{
    QString line;
    // Each letter follows from its position, so one lost or doubled at a cut shifts those after it
    // and the comparison fails.
    for (int i = 0; i < length; ++i)
        line += QChar(u'a' + i % 26);
    return line;
}

TEST(TextDocument, LongLinesAreShownInPiecesAndJoinedAgain)
{
    // One character, but two UTF-16 units in a QString, which a cut must not part.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString acute = QString(QChar(0x0301));
    struct Case {
        QString text;
        // A 1 also says that nothing was cut, which HasLinePieces is checked against below.
        int blocks;  // -1: as many as it takes
        const char *what;
        bool cutsBeforeMarks = false;
    };
    // LongLine is four pieces long, so a single letter more makes a fifth. The x in front moves
    // each emoji, or each e with its accent, to an odd position, so that a cut at an even one
    // would fall inside the pair and has to move. A run of nothing but marks has no better place
    // for a cut, which is why that case may have pieces that begin with a mark.
    const std::vector<Case> cases = {
        {Letters(LongLine), 1, "a line of the limit is left whole"},
        {Letters(LongLine + 1), 5, "one past it is cut in pieces"},
        {QStringLiteral("word ").repeated(4000), -1, "words"},
        {QStringLiteral("x") + emoji.repeated(3000), -1, "surrogate pairs"},
        {QStringLiteral("x") + QString(QStringLiteral("e") + acute).repeated(3000), -1, "combining marks"},
        {QStringLiteral("a") + acute.repeated(10000), -1, "nothing but marks", true},
        {QStringLiteral("short\r\n") + Letters(5000) + QStringLiteral("\r") + Letters(5000)
             + QChar::ParagraphSeparator + QStringLiteral("a") + QChar::LineSeparator + QStringLiteral("b\n\n")
             + Letters(9000) + QStringLiteral("\n"),
         -1, "every kind of line end"},
    };
    for (const Case &c : cases) {
        // The mark in front settles the encoding, so no case depends on how unmarked bytes are
        // judged.
        const TextDocumentPtr document =
            MakeTextDocument("\xEF\xBB\xBF" + c.text.toUtf8(), QFont(), QThread::currentThread());
        QString joined = c.text;
        // CR LF has to be replaced first; taking the lone CR before it would turn each pair into
        // two breaks.
        joined.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        joined.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
        EXPECT_EQ(ShownText(*document), joined) << c.what;
        EXPECT_EQ(HasLinePieces(*document), c.blocks != 1) << c.what;
        if (c.blocks > 0) {
            EXPECT_EQ(document->blockCount(), c.blocks) << c.what;
        }
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            const QString text = block.text();
            // Once a document has pieces, the shorter limit holds for its ordinary lines as well.
            EXPECT_LE(text.size(), HasLinePieces(*document) ? LinePiece : LongLine) << c.what;
            // The first block has no cut before it and an empty one has no first character to look
            // at.
            if (block.position() > 0 && !text.isEmpty()) {
                EXPECT_FALSE(text[0].isLowSurrogate()) << c.what;
                EXPECT_TRUE(c.cutsBeforeMarks || !text[0].isMark()) << c.what << " at " << block.position();
            }
        }
    }
}

TEST(TextDocument, ALongRtfParagraphIsShownInPiecesWithItsFormatting)
{
    // Together 6001 letters, which six pieces hold. The change to bold at 3000 falls inside a
    // piece rather than at a cut, so one piece has to carry both formats.
    const QString plain = Letters(3000);
    const QString bold = Letters(3001);
    const QByteArray rtf = "{\\rtf1 " + plain.toLatin1() + "{\\b " + bold.toLatin1() + "}\\par end}";
    const TextDocumentPtr document = MakeTextDocument(rtf, QFont(), QThread::currentThread());
    EXPECT_EQ(ShownText(*document), plain + bold + QStringLiteral("\nend"));
    EXPECT_TRUE(HasLinePieces(*document));
    EXPECT_EQ(document->blockCount(), 7) << "six pieces and the last line";
    // The pieces of the long line: positions count a break before each piece but the first.
    for (QTextBlock block = document->begin(); block.isValid() && block.blockNumber() < 6; block = block.next()) {
        // A block's length counts its closing break, hence the one taken off.
        EXPECT_LE(block.length() - 1, LinePiece);
        for (const QTextLayout::FormatRange &range : block.textFormats()) {
            const int start = block.position() + range.start;
            // Turns a position in the document into an index in the unbroken line. Each full piece
            // takes LinePiece letters and one break, so the division counts the breaks passed: the
            // second piece starts at LinePiece + 1, which is one break and so index LinePiece.
            const qsizetype inText = start - (start / (LinePiece + 1));
            EXPECT_EQ(range.format.fontWeight() == QFont::Bold, inText >= plain.size()) << start;
        }
    }
    EXPECT_EQ(document->lastBlock().text(), QStringLiteral("end"));
}

class TextPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel.resize(400, 300);
        // The panel has to be shown, because a child widget such as a scroll bar does not count as
        // visible while its window is hidden.
        panel.show();
    }

    // Saves the panel's text through its menu action and returns the bytes of the file. Both
    // answers are queued before the trigger, since the dialogs ask for them while the action runs.
    // Each call takes a new file name, so an earlier save cannot pass for this one, and a missing
    // file gives "not written" to tell it from an empty one.
    QByteArray savedAs(int encoding)
    {
        const QString file = dir.filePath(QStringLiteral("out%1.txt").arg(++saves));
        dialogs.fileAnswers.push_back(file);
        dialogs.encodingAnswers.push_back(encoding);
        panel.MnDecryptTextToFile->trigger();
        QFile saved(file);
        return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray("not written");
    }

    QTemporaryDir dir;
    // Declared before the panel and so destroyed after it: the scripted answers are in place for
    // the panel's whole life.
    test::ScriptedDialogs dialogs;
    TPanelText panel;
    int saves = 0;
};

TEST_F(TextPanel, RtfIsShownFormatted)
{
    panel.loadContent(FormattedRtf);
    // The panel gives the \line break as a plain line feed, where the reader's own text has
    // U+2028.
    EXPECT_EQ(panel.text(), QStringLiteral("Plain bold it under\n中文 你好\nlink\n\tend{}\\\n"));
    QTextCursor cursor(panel.RichEdit1->document());
    // A cursor's charFormat() is that of the character before it, so the cursor goes one past the
    // first character of the piece.
    cursor.setPosition(static_cast<int>(panel.text().indexOf(QStringLiteral("中文"))) + 1);
    EXPECT_EQ(cursor.charFormat().foreground().color(), QColor(Qt::red));
    EXPECT_EQ(cursor.charFormat().fontPointSize(), 16.0);
    cursor.setPosition(static_cast<int>(panel.text().indexOf(QStringLiteral("bold"))) + 1);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(TextPanel, CopyFollowsTheSelection)
{
    panel.loadContent("\xEF\xBB\xBFline one\nline two");
    EXPECT_FALSE(panel.SBtnCopyText->isEnabled());
    panel.MnSelectAllTextClick();
    EXPECT_TRUE(panel.SBtnCopyText->isEnabled());
    // The entry's state is brought up to date when the menu is about to show; sending the signal
    // by hand does that without opening a popup that would wait for input.
    Q_EMIT panel.PopupMenuText->aboutToShow();
    EXPECT_TRUE(panel.MnCopyTextToClipboard->isEnabled());
    panel.MnCopyTextToClipboardClick();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("line one\nline two"));

    QTextCursor cursor = panel.RichEdit1->textCursor();
    cursor.clearSelection();
    // textCursor() returns a copy, so clearing its selection changes nothing in the editor until
    // it is set back.
    panel.RichEdit1->setTextCursor(cursor);
    EXPECT_FALSE(panel.SBtnCopyText->isEnabled());
    Q_EMIT panel.PopupMenuText->aboutToShow();
    EXPECT_FALSE(panel.MnCopyTextToClipboard->isEnabled());

    const QStringList entries = [this] {
        QStringList texts;
        // Separators are listed as a dash, so their place in the menu is checked along with the
        // entries.
        for (const QAction *entry : panel.PopupMenuText->actions())
            texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
        return texts;
    }();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("解密(&D)..."), QStringLiteral("复制(&C)"), QStringLiteral("-"),
                                    QStringLiteral("全选(&A)")}));
}

TEST_F(TextPanel, ALongLineIsCopiedWholeFromItsPieces)
{
    // LongLine is itself four pieces, so the line fills seven exactly and has no shorter last one.
    // That keeps the position sums below simple.
    const QString line = Letters(LongLine + 3 * LinePiece);
    panel.loadContent("\xEF\xBB\xBF" + line.toUtf8() + "\nnext");
    QTextDocument *shown = panel.RichEdit1->document();
    ASSERT_EQ(shown->blockCount(), 8) << "seven pieces and the next line";
    for (QTextBlock block = shown->begin(); block.isValid(); block = block.next())
        EXPECT_LE(block.length() - 1, LinePiece);

    panel.MnSelectAllTextClick();
    panel.MnCopyTextToClipboardClick();
    EXPECT_EQ(QApplication::clipboard()->text(), line + QStringLiteral("\nnext"));

    // From inside the second piece to inside the third, across the break between them; the
    // pieces of LinePiece letters each take one more position for their break.
    QTextCursor cursor(shown);
    // This is index LinePiece + 10 of the line, and the end below is index 2 * LinePiece + 20. The
    // copy is therefore LinePiece + 10 letters long, without the break that lies between.
    cursor.setPosition(LinePiece + 1 + 10);
    cursor.setPosition(2 * (LinePiece + 1) + 20, QTextCursor::KeepAnchor);
    panel.RichEdit1->setTextCursor(cursor);
    panel.MnCopyTextToClipboardClick();
    EXPECT_EQ(QApplication::clipboard()->text(), line.mid(LinePiece + 10, LinePiece + 10));

    // The end of the long line and the line break after it.
    cursor.setPosition(7 * (LinePiece + 1) - 5);
    cursor.setPosition(7 * (LinePiece + 1) + 2, QTextCursor::KeepAnchor);
    panel.RichEdit1->setTextCursor(cursor);
    panel.MnCopyTextToClipboardClick();
    EXPECT_EQ(QApplication::clipboard()->text(), line.right(4) + QStringLiteral("\nne"));
}

TEST_F(TextPanel, WordWrapSwitchesTheHorizontalScrollBar)
{
    // One paragraph of 2000 characters: too wide for the panel, yet short enough not to be cut
    // into pieces, so the first block is the whole text.
    panel.loadContent(QByteArray("word ").repeated(400));
    EXPECT_TRUE(panel.CheckBox1->isChecked());
    EXPECT_EQ(panel.CheckBox1->text(), QStringLiteral("自动换行"));
    EXPECT_FALSE(panel.RichEdit1->horizontalScrollBar()->isVisible());
    EXPECT_GT(panel.RichEdit1->document()->firstBlock().layout()->lineCount(), 1);

    panel.CheckBox1->click();
    EXPECT_TRUE(panel.RichEdit1->horizontalScrollBar()->isVisible());
    EXPECT_EQ(panel.RichEdit1->document()->firstBlock().layout()->lineCount(), 1);
    // Unwrapped, the text is a single line that needs no vertical scrolling, and the bar is there
    // all the same.
    EXPECT_TRUE(panel.RichEdit1->verticalScrollBar()->isVisible());

    panel.CheckBox1->click();
    EXPECT_FALSE(panel.RichEdit1->horizontalScrollBar()->isVisible());
}

TEST_F(TextPanel, SavesTheShownTextInTheChosenEncoding)
{
    const int utf8 = int(TextEncoding::Utf8), utf8Mark = int(TextEncoding::Utf8WithMark);
    const int utf16LE = int(TextEncoding::Utf16LE), utf16BE = int(TextEncoding::Utf16BE), gbk = int(TextEncoding::Gbk);
    panel.setItemName(QStringLiteral("笔记.txt"));
    // The item's break is CR LF, and each save below must keep it whatever the encoding: 0D 0A in
    // GBK and UTF-8, two units of two bytes in UTF-16.
    panel.loadContent("\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD\r\nA");
    EXPECT_EQ(savedAs(utf16LE), QByteArray("\xFF\xFE\x60\x4F\x7D\x59\r\0\n\0A\0", 12)) << "a UTF-8 item saved as UTF-16";
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const FileRequest &request = dialogs.fileRequests[0];
    EXPECT_EQ(request.title, QStringLiteral("解密到"));
    EXPECT_EQ(request.filter, QStringLiteral("文本文档(*.txt)"));
    EXPECT_EQ(request.defaultSuffix, QStringLiteral("txt"));
    EXPECT_EQ(request.fileName, QStringLiteral("笔记.txt")) << "the item's name";

    EXPECT_EQ(savedAs(gbk), QByteArray("\xC4\xE3\xBA\xC3\r\nA"));
    EXPECT_EQ(savedAs(utf16BE), QByteArray("\xFE\xFF\x4F\x60\x59\x7D\0\r\0\n\0A", 12));
    EXPECT_EQ(savedAs(utf8Mark), QByteArray("\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD\r\nA"));
    // One entry for each of the four saves so far. The first is offered UTF-8, and each later one
    // what the save before it chose: UTF-16 LE, GBK, UTF-16 BE. The choice just made, UTF-8 with
    // mark, would be offered next.
    EXPECT_EQ(dialogs.encodingsOffered, (std::vector<int>{utf8, utf16LE, gbk, utf16BE})) << "UTF-8 first, then the last chosen";
    EXPECT_EQ(dialogs.fileRequests.back().fileName, dir.filePath(QStringLiteral("笔记.txt")))
        << "the item's name in the folder saved to last";

    // The text's own line ends, whatever they are; no mark in plain UTF-8.
    struct Case {
        QByteArray item;
        QByteArray saved;
    };
    // The items are in different encodings but all are saved as plain UTF-8: C4 E3 is read as GBK
    // and becomes E4 BD A0. In the UTF-16 row the literal is split after FE so that the A is not
    // taken as one more hex digit.
    const Case lineEnds[] = {
        {"\xE4\xBD\xA0\nA\nB", "\xE4\xBD\xA0\nA\nB"},
        {"\xC4\xE3\r\nA\r\n", "\xE4\xBD\xA0\r\nA\r\n"},
        {QByteArray("\xFF\xFE" "A\0\r\0B\0", 8), "A\rB"},
        {"no line end", "no line end"},
    };
    for (const Case &c : lineEnds) {
        panel.loadContent(c.item);
        EXPECT_EQ(savedAs(utf8), c.saved) << c.item.toHex(' ').toStdString();
    }

    // An RTF item is saved as the text the panel shows, under a text file's name; an empty one
    // as just the mark its encoding needs.
    panel.setItemName(QStringLiteral("报告.RTF"));
    // The bold is lost, and the \par is saved as a line feed. The name's suffix is replaced
    // although it is in capitals.
    panel.loadContent("{\\rtf1 {\\b x}\\par y}");
    EXPECT_EQ(savedAs(utf8Mark), QByteArray("\xEF\xBB\xBFx\ny"));
    EXPECT_EQ(dialogs.fileRequests.back().fileName, dir.filePath(QStringLiteral("报告.txt")));
    // Nothing is loaded, yet the file is still written: savedAs would return "not written" if it
    // were left out.
    panel.loadContent({});
    EXPECT_EQ(savedAs(utf8Mark), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(savedAs(gbk), QByteArray());
    EXPECT_EQ(savedAs(utf8), QByteArray());

    // Characters a plain-text view would change are saved as they are: a no-break space.
    panel.loadContent("\xEF\xBB\xBF" "a\xC2\xA0" "b\tc");
    EXPECT_EQ(savedAs(utf8Mark), QByteArray("\xEF\xBB\xBF" "a\xC2\xA0" "b\tc"));

    // A line shown in pieces is saved whole.
    const QString line = QStringLiteral("long ") + Letters(3 * LinePiece + 100);
    panel.loadContent("\xEF\xBB\xBF" + line.toUtf8() + "\r\nend");
    EXPECT_EQ(savedAs(utf8Mark), "\xEF\xBB\xBF" + line.toUtf8() + "\r\nend");

    // Cancel writes nothing.
    dialogs.fileAnswers.push_back({});
    // Called directly rather than through savedAs, which would queue a file name; the empty answer
    // stands for a cancelled dialog.
    panel.MnDecryptTextToFileClick();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out%1.txt").arg(saves + 1))));
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace arkelo
