/*
 * Checks the rules for names in an archive: which characters are forbidden, when two names count
 * as the same, where the extension starts, and which verdict a new or changed name gets. The
 * verdict tests also fix the order of the checks, since one name can break several rules at once.
 * Names of imported files are repaired instead of refused, and name clashes are settled by a
 * number.
 */
#include "core/archive/NameRules.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

// Reads up to the terminating zero, so a name with a zero character inside would be cut there.
QString q(const char16_t *text) { return QString::fromUtf16(text); }

TEST(NameRules, ForbiddenCharactersAreTheNine)
{
    // The nine listed characters account for the whole count, so control characters are not
    // forbidden by this test. They have a verdict of their own, ControlCharacter.
    int forbidden = 0;
    for (char16_t c = 0; c < 0x3000; ++c)
        forbidden += IsForbiddenNameChar(QChar(c)) ? 1 : 0;
    EXPECT_EQ(forbidden, 9);
    for (char16_t c : ForbiddenNameChars)
        EXPECT_TRUE(IsForbiddenNameChar(QChar(c))) << int(c);
    EXPECT_EQ(QString::fromUtf16(ForbiddenNameChars, 9), QStringLiteral("\"*/:<>?\\|"));
    EXPECT_TRUE(ContainsForbiddenNameChar(u"a:b"));
    EXPECT_FALSE(ContainsForbiddenNameChar(u"报告 (1).txt"));
}

TEST(NameRules, SameNameFoldsOnlyAsciiLetters)
{
    EXPECT_TRUE(IsSameName(u"Photos", u"photos"));
    EXPECT_FALSE(IsSameName(u"Photos", u"Photos2"));
    EXPECT_FALSE(IsSameName(u"Ä", u"ä"));     // only A to Z fold
    EXPECT_TRUE(IsSameName(u"照片A", u"照片a"));
}

TEST(NameRules, ExtensionIsFromTheLastDotUnlessASeparatorFollows)
{
    // The extension includes its dot, so a name that ends in a dot has the extension "." and not
    // an empty one. A backslash or colon after the last dot means that the dot belongs to an
    // earlier part.
    EXPECT_EQ(NameExtension(q(u"a.tar.gz")), q(u".gz"));
    EXPECT_EQ(NameExtension(q(u"2016.05")), q(u".05"));
    EXPECT_EQ(NameExtension(q(u"README")), QString());
    EXPECT_EQ(NameExtension(q(u"name.")), q(u"."));
    EXPECT_EQ(NameExtension(q(u"a.b\\c")), QString());
    EXPECT_EQ(NameExtension(q(u"a.b:c")), QString());
    EXPECT_EQ(FolderNameFromText(q(u"x\\y:new")), q(u"new"));
}

TEST(NameRules, NewFolderAndRenameChecks)
{
    // Names clash without regard to ASCII case. 265 units are one more than the longest name a
    // record takes.
    const QStringList siblings = {q(u"Photos"), q(u"a.txt")};
    EXPECT_EQ(CheckNewFolderName(q(u"photos"), siblings), NameCheck::Taken);
    EXPECT_EQ(CheckNewFolderName(q(u"Photos2"), siblings), NameCheck::Accepted);
    EXPECT_EQ(CheckNewFolderName(QString(), siblings), NameCheck::Empty);
    EXPECT_EQ(CheckNewFolderName(QString(265, u'x'), {}), NameCheck::TooLong);

    // A rename must keep the extension, compared without case. Whatever follows the last dot
    // counts, so "2016.05" cannot become "2017".
    EXPECT_EQ(CheckRename(q(u"a.jpg"), q(u"b.jpg"), {}), NameCheck::Accepted);
    EXPECT_EQ(CheckRename(q(u"a.jpg"), q(u"b.JPG"), {}), NameCheck::Accepted);
    EXPECT_EQ(CheckRename(q(u"a.jpg"), q(u"b.png"), {}), NameCheck::ExtensionChanged);
    EXPECT_EQ(CheckRename(q(u"a.jpg"), q(u"b"), {}), NameCheck::ExtensionChanged);
    EXPECT_EQ(CheckRename(q(u"2016.05"), q(u"2017"), {}), NameCheck::ExtensionChanged);
    EXPECT_EQ(CheckRename(q(u"abc"), q(u"ABC"), {}), NameCheck::Unchanged);
    EXPECT_EQ(CheckRename(q(u"a.jpg"), q(u"A.txt"), {q(u"a.TXT")}), NameCheck::Taken);  // taken is tested first
}

TEST(NameRules, NamesThatCannotBeFoundOrShownAreRefusedBeforeAnythingElse)
{
    // Of the control characters, those below 0x20 and 0x7F are refused, but 0x85 passes. Only one
    // or two dots make a dot name; three are an ordinary name.
    const struct {
        QString name;
        NameCheck check;
    } cases[] = {
        {QString(), NameCheck::Empty},
        {q(u"."), NameCheck::DotName},
        {q(u".."), NameCheck::DotName},
        {q(u"a\u0001b"), NameCheck::ControlCharacter},
        {q(u"a\u001b[31m"), NameCheck::ControlCharacter},
        {q(u"line\nbreak"), NameCheck::ControlCharacter},
        {q(u"del\u007f"), NameCheck::ControlCharacter},
        {q(u"..."), NameCheck::Accepted},
        {q(u".hidden"), NameCheck::Accepted},
        {q(u"\u0085 not C0"), NameCheck::Accepted},
    };
    for (const auto &c : cases) {
        // Each is also a sibling's name, and the dot names keep the old extension.
        EXPECT_EQ(CheckNewFolderName(c.name, {c.name}), c.check == NameCheck::Accepted ? NameCheck::Taken : c.check)
            << c.name.toStdString();
        // The old extension is ".", which ".hidden" and the names with control characters do not
        // keep. The expected verdicts therefore also show that Taken and the refusals come before
        // ExtensionChanged.
        EXPECT_EQ(CheckRename(q(u"old."), c.name, {c.name}), c.check == NameCheck::Accepted ? NameCheck::Taken : c.check)
            << c.name.toStdString();
    }
    // A new folder is named after the last backslash or colon of the typed text.
    EXPECT_EQ(CheckNewFolderName(q(u"x\\"), {}), NameCheck::Empty);
    EXPECT_EQ(CheckNewFolderName(q(u"x:.."), {}), NameCheck::DotName);
}

TEST(NameRules, ImportedNamesLoseForbiddenAndControlCharacters)
{
    EXPECT_EQ(StoredNameForFile(q(u"a:b.txt")), q(u"a_b.txt"));
    EXPECT_EQ(StoredNameForFile(q(u"q?.bin")), q(u"q_.bin"));
    // Each bad character becomes one underscore, so the length stays the same.
    EXPECT_EQ(StoredNameForFile(q(u"\"*/:<>?\\|")), q(u"_________"));
    EXPECT_EQ(StoredNameForFile(q(u"tab\there\u001b")), q(u"tab_here_"));
    EXPECT_EQ(StoredNameForFile(q(u"报告 (1).txt")), q(u"报告 (1).txt"));
    // The stored name is "a__b.txt", which the rename check accepts.
    EXPECT_EQ(CheckRename(q(u"x.txt"), StoredNameForFile(q(u"a\u0001:b.txt")), {}), NameCheck::Accepted);
}

TEST(NameRules, UniqueNamesCountBeforeTheExtension)
{
    // "A (1).TXT" takes the number 1 from "a.txt" because case is ignored, so the next free number
    // is 2. With two dots the number goes before the last one.
    TakenNames taken({q(u"a.txt"), q(u"A (1).TXT"), q(u"README"), q(u"Docs")});
    EXPECT_EQ(MakeUniqueName(q(u"b.txt"), taken), q(u"b.txt"));
    EXPECT_EQ(MakeUniqueName(q(u"a.txt"), taken), q(u"a (2).txt"));
    EXPECT_EQ(MakeUniqueName(q(u"readme"), taken), q(u"readme (1)"));
    EXPECT_EQ(MakeUniqueName(q(u"docs"), taken), q(u"docs (1)"));
    EXPECT_EQ(MakeUniqueName(q(u"a.tar.gz"), TakenNames({q(u"a.tar.gz")})), q(u"a.tar (1).gz"));
    // Once "b.txt" is added, "B.txt" clashes with it and gets a number, though "b.txt" was free
    // above.
    taken.add(q(u"b.txt"));
    EXPECT_EQ(MakeUniqueName(q(u"B.txt"), taken), q(u"B (1).txt"));
}

TEST(NameRules, NodeLimitCountsEveryNode)
{
    // The result is how many nodes are too many: 19990 and 11 make 20001, one over 20000.
    EXPECT_EQ(NodesOverLimit(19999, 1), 0);
    EXPECT_EQ(NodesOverLimit(19990, 11), 1);
    EXPECT_EQ(NodesOverLimit(20000, 1), 1);
}

} // namespace
} // namespace arkelo
