/*
 * Pins down shell-style wildcards with tables of inputs and expected answers. MatchesNamePattern
 * compares a pattern with a whole name, and HasWildcards tells whether a path contains a live
 * wildcard. In both, a backslash makes the character after it plain, so a change to the escape
 * rule in one has to be made in the other.
 */
#include "cli/NamePattern.h"

#include <gtest/gtest.h>

namespace arkelo::cli {
namespace {

TEST(NamePattern, MatchesNamesAsTheShellDoes)
{
    // The pattern must cover the whole name, so a*c takes abbc but not abcd. Inside a set, a ]
    // that comes first, or right after the negating ! or ^, is a member and doesn't close the set,
    // and a - at the end stands for itself.
    const struct {
        QString pattern;
        QString name;
        bool matches;
    } cases[] = {
        {QStringLiteral("*"), QString(), true},
        {QStringLiteral("*"), QStringLiteral("notes.txt"), true},
        {QStringLiteral("a*c"), QStringLiteral("abbc"), true},
        {QStringLiteral("a*c"), QStringLiteral("abcd"), false},
        {QStringLiteral("**a"), QStringLiteral("a"), true},
        {QStringLiteral("*.txt"), QStringLiteral("a.txt.bak"), false},
        {QStringLiteral("?"), QStringLiteral("文"), true},
        {QStringLiteral("?"), QStringLiteral("\U0001F600"), true},  // one character, two UTF-16 units
        {QStringLiteral("??"), QStringLiteral("\U0001F600"), false},
        {QStringLiteral("?"), QString(), false},
        {QStringLiteral("[abc]"), QStringLiteral("b"), true},
        {QStringLiteral("[abc]"), QStringLiteral("d"), false},
        {QStringLiteral("[!abc]"), QStringLiteral("b"), false},
        {QStringLiteral("[^abc]"), QStringLiteral("d"), true},
        {QStringLiteral("[a-c]x"), QStringLiteral("bx"), true},
        {QStringLiteral("[a-c]x"), QStringLiteral("dx"), false},
        {QStringLiteral("[]]"), QStringLiteral("]"), true},
        {QStringLiteral("[!]]"), QStringLiteral("]"), false},
        {QStringLiteral("[!]]"), QStringLiteral("a"), true},
        {QStringLiteral("[a-]"), QStringLiteral("-"), true},
        {QStringLiteral("[\\]]"), QStringLiteral("]"), true},
        {QStringLiteral("[照片]*"), QStringLiteral("片.jpg"), true},
        // A set never closed is a plain '['.
        {QStringLiteral("a[b"), QStringLiteral("a[b"), true},
        {QStringLiteral("a[b"), QStringLiteral("ab"), false},
        {QStringLiteral("\\*"), QStringLiteral("*"), true},
        {QStringLiteral("\\*"), QStringLiteral("a"), false},
        {QStringLiteral("x\\[1]"), QStringLiteral("x[1]"), true},
        {QStringLiteral("x[1]"), QStringLiteral("x[1]"), false},
        // Letter case counts, as in every path.
        {QStringLiteral("Photo*"), QStringLiteral("photo1"), false},
        {QStringLiteral("*.JPG"), QStringLiteral("a.jpg"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchesNamePattern(c.pattern, c.name), c.matches)
            << c.pattern.toStdString() << " against " << c.name.toStdString();
}

TEST(NamePattern, OnlyUnescapedWildcardsMakeAPattern)
{
    // Escapes are read in pairs from the left. After C++ has halved the backslashes, the fifth row
    // is a\* with a plain star, while the sixth is a\\*, where the first backslash uses up the
    // second and the star stays live.
    const struct {
        QString path;
        bool wild;
    } cases[] = {
        {QStringLiteral("docs/notes.txt"), false},
        {QStringLiteral("docs/*.txt"), true},
        {QStringLiteral("a?"), true},
        {QStringLiteral("x[1]"), true},
        {QStringLiteral("a\\*"), false},
        {QStringLiteral("a\\\\*"), true},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HasWildcards(c.path), c.wild) << c.path.toStdString();
}

} // namespace
} // namespace arkelo::cli
