/*
 * Checks MD5 against a vector file, then the password digest built on it: uppercase hex of the MD5
 * over one byte per UTF-16 unit, with a question mark for units beyond ASCII.
 */
#include "core/crypto/PasswordDigest.h"

#include "TestData.h"

#include <gtest/gtest.h>

#include <cctype>

namespace arkelo {
namespace {

TEST(Md5, Vectors)
{
    const auto records = test::ReadVectorFile("md5_vectors.txt");
    ASSERT_GE(records.size(), 14u);
    for (const auto &record : records) {
        SCOPED_TRACE("md5_vectors.txt:" + std::to_string(record.line));
        const std::string quoted = record.fields.at("MESSAGE");
        // The size test keeps a lone quote from counting as both ends. Two quotes with nothing
        // between them stand for the empty message.
        ASSERT_TRUE(quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"');
        const std::string message = quoted.substr(1, quoted.size() - 2);
        const auto digest = Md5(message.data(), message.size());
        EXPECT_EQ(test::ToHex(digest.data(), digest.size()), record.fields.at("DIGEST"));
    }
}

TEST(PasswordDigest, IsUppercaseHexOfTheMd5)
{
    EXPECT_EQ(MakePasswordDigest(u"abc"), "90DAD17FCFF9DC007EECF3757E79146E");
    EXPECT_EQ(MakePasswordDigest(u""), "D495655882F9D46F63A4F23FEACB0C09");
}

TEST(PasswordDigest, UnitsAboveAsciiBecomeQuestionMarks)
{
    // U+007F is still ASCII; U+0080, U+00E9, U+5BC6 and a surrogate half are not.
    const auto ascii = Md5("a\x7F", 2);
    std::string expected;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char c : test::ToHex(ascii.data(), ascii.size()))
        expected.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    EXPECT_EQ(MakePasswordDigest(u"a\u007F"), expected);
    EXPECT_EQ(MakePasswordDigest(u"\u0080\u00E9\u5BC6"), MakePasswordDigest(u"???"));
    EXPECT_EQ(MakePasswordDigest(u"x\U0001F600"), MakePasswordDigest(u"x??"));

    // Two equally long passwords made only of such characters cannot be told apart.
    EXPECT_EQ(MakePasswordDigest(u"密码密码"), MakePasswordDigest(u"éèüö"));
    // Length still counts: four question marks against three.
    EXPECT_NE(MakePasswordDigest(u"密码密码"), MakePasswordDigest(u"密码密"));
}

} // namespace
} // namespace arkelo
