/*
 * Checks the helpers that prepare text for a terminal. DisplayWidth counts cells, not characters,
 * and PadToWidth fills with spaces up to such a count. EscapeControlChars makes a single name
 * harmless to print and unambiguous, while DefuseMessage does the same for a finished message,
 * where line breaks and existing escapes have to survive.
 */
#include "cli/TextColumns.h"

#include <gtest/gtest.h>

namespace arkelo::cli {
namespace {

TEST(TextColumns, WideCharactersTakeTwoCellsAndMarksNone)
{
    // For example, the two ideographs of the third row take 4 cells and the 9 characters after
    // them one each, giving 13. A combining accent adds nothing, and a surrogate pair counts as
    // one wide character.
    const struct {
        QString text;
        int width;
    } cases[] = {
        {QStringLiteral("notes.txt"), 9},
        {QStringLiteral("文档"), 4},
        {QStringLiteral("照片 2024.jpg"), 13},
        {QStringLiteral("ｆｕｌｌ"), 8},
        {QStringLiteral("e\u0301"), 1},
        {QString::fromUcs4(U"\U00020000x", 2), 3},
        {QString(), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text.toStdString();
}

TEST(TextColumns, PaddingLinesUpMixedScripts)
{
    // The flag puts the spaces after the text when true and before it when false. The two
    // ideographs already fill 4 of 6 cells, so they get 2 spaces. Text that is too wide comes back
    // uncut.
    EXPECT_EQ(PadToWidth(QStringLiteral("文档"), 6, true), QStringLiteral("文档  "));
    EXPECT_EQ(PadToWidth(QStringLiteral("ab"), 6, true), QStringLiteral("ab    "));
    EXPECT_EQ(PadToWidth(QStringLiteral("1 KB"), 6, false), QStringLiteral("  1 KB"));
    EXPECT_EQ(PadToWidth(QStringLiteral("toolong"), 3, true), QStringLiteral("toolong"));
}

TEST(TextColumns, ControlAndReorderingCharactersAreWrittenOutAndBackslashesDoubled)
{
    // Newline, tab and return get their letter escapes, other control characters two hex digits,
    // and reordering marks four.
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("plain 文档.txt"), QStringLiteral("plain 文档.txt")},
        {QStringLiteral("\x1b]0;title\x07"), QStringLiteral("\\x1b]0;title\\x07")},
        {QStringLiteral("a\nb\tc\rd"), QStringLiteral("a\\nb\\tc\\rd")},
        {QString(QChar(0)) + QStringLiteral("\x1f\x7f"), QStringLiteral("\\x00\\x1f\\x7f")},
        {QStringLiteral("\u0080\u009b\u00a0"), QStringLiteral("\\x80\\x9b\u00a0")},
        // The escaped form of ESC and a literal backslash-x-1-b stay apart.
        {QStringLiteral("\\x1b"), QStringLiteral("\\\\x1b")},
        // Reordering marks: "photo<RLO>gpj.exe" would show as "photoexe.jpg".
        {QStringLiteral("photo\u202egpj.exe"), QStringLiteral("photo\\u202egpj.exe")},
        {QStringLiteral("\u061c\u200e\u200f\u202a\u2066\u2069"), QStringLiteral("\\u061c\\u200e\\u200f\\u202a\\u2066\\u2069")},
        {QStringLiteral("\u200d\u2070"), QStringLiteral("\u200d\u2070")},  // a joiner and a superscript stay
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeControlChars(c.text), c.shown) << c.text.toStdString();
}

// A whole message keeps its lines and the escapes ShownName already wrote, and loses
// everything else a terminal would act on.
TEST(TextColumns, MessagesKeepTheirLinesAndLoseWhatDrivesTheTerminal)
{
    // Backslashes stay single here: doubling them would escape a name twice and turn \x1b into
    // \\x1b.
    const struct {
        QString message;
        QString shown;
    } cases[] = {
        {QStringLiteral("plain\nsecond line"), QStringLiteral("plain\nsecond line")},
        {QStringLiteral("\"a\\x1b\" already shown"), QStringLiteral("\"a\\x1b\" already shown")},
        {QStringLiteral("raw \x1b]0;title\x07 name"), QStringLiteral("raw \\x1b]0;title\\x07 name")},
        {QStringLiteral("tab\tand return\r"), QStringLiteral("tab\\tand return\\r")},
        {QStringLiteral("csi \u009b2J"), QStringLiteral("csi \\x9b2J")},
        {QStringLiteral("txt\u202Eexe"), QStringLiteral("txt\\u202eexe")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DefuseMessage(c.message), c.shown) << c.message.toStdString();
}

} // namespace
} // namespace arkelo::cli
