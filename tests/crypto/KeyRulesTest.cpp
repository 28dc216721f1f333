#include "core/crypto/KeyRules.h"

#include "TestData.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

using test::ToHex;

template <size_t N>
std::string hex(const std::array<uint8_t, N> &key, size_t length = N)
{
    return ToHex(key.data(), length);
}

// Expected keys written out byte by byte: the password's UTF-16LE bytes, then zeros.
TEST(KeyRules, TakePasswordBytesByTheRulesLengths)
{
    struct Case {
        std::u16string password;
        const char *nameKey;     // min(L, 16) bytes
        const char *pictureKey;  // min(L, 32) bytes
        const char *contentKey;  // min(2L, 32) bytes, byte 31 zero
    };
    const Case cases[] = {
        {u"", "00000000000000000000000000000000",
         "0000000000000000000000000000000000000000000000000000000000000000",
         "0000000000000000000000000000000000000000000000000000000000000000"},
        // Odd lengths end on the low byte of a character.
        {u"A", "41000000000000000000000000000000",
         "4100000000000000000000000000000000000000000000000000000000000000",
         "4100000000000000000000000000000000000000000000000000000000000000"},
        {u"abc", "61006200000000000000000000000000",
         "6100620000000000000000000000000000000000000000000000000000000000",
         "6100620063000000000000000000000000000000000000000000000000000000"},
        // Characters above U+00FF bring their high byte.
        {u"密码", "c65b0000000000000000000000000000",
         "c65b000000000000000000000000000000000000000000000000000000000000",
         "c65b017800000000000000000000000000000000000000000000000000000000"},
        // 15 and 16 characters: the high byte of the 8th character is the 16th byte.
        {u"abcdefg中ijklmno", "61006200630064006500660067002d00",
         "61006200630064006500660067002d0000000000000000000000000000000000",
         "61006200630064006500660067002d4e69006a006b006c006d006e006f000000"},
        {u"abcdefg中ijklmnop", "61006200630064006500660067002d4e",
         "61006200630064006500660067002d4e00000000000000000000000000000000",
         "61006200630064006500660067002d4e69006a006b006c006d006e006f007000"},
        // A 16th character above U+00FF loses its high byte to byte 31 all the same.
        {u"abcdefghijklmno中", "61006200630064006500660067006800",
         "6100620063006400650066006700680000000000000000000000000000000000",
         "6100620063006400650066006700680069006a006b006c006d006e006f002d00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.password.size()) + " characters");
        EXPECT_EQ(hex(MakeNameKey(c.password)), c.nameKey);
        EXPECT_EQ(hex(MakePictureKey(c.password)), c.pictureKey);
        EXPECT_EQ(hex(MakeContentKey(c.password)), c.contentKey);
        EXPECT_EQ(hex(MakeSizedBlobKey(c.password, 16), 16), c.nameKey);
        EXPECT_EQ(hex(MakeSizedBlobKey(c.password, 32)), c.pictureKey);
    }
}

TEST(KeyRules, SizedBlobKeyAt24Bytes)
{
    EXPECT_EQ(hex(MakeSizedBlobKey(u"abcdefghijklmnop", 24)),
              "6100620063006400650066006700680000000000000000000000000000000000");
    EXPECT_EQ(hex(MakeSizedBlobKey(u"ab", 24)),
              "6100000000000000000000000000000000000000000000000000000000000000");
}

TEST(KeyRules, SixteenCharactersAgreeingInTheFirstEightShareNameAndPictureKeys)
{
    const std::u16string a = u"12345678abcdefgh";
    const std::u16string b = u"12345678ABCDEFGH";
    EXPECT_EQ(MakeNameKey(a), MakeNameKey(b));
    EXPECT_EQ(MakePictureKey(a), MakePictureKey(b));
    EXPECT_NE(MakeContentKey(a), MakeContentKey(b));
    // The number of bytes taken follows the length.
    EXPECT_NE(MakeNameKey(u"abcd"), MakeNameKey(u"abcde"));
}

// Passwords come as bytes from a file, the environment or a terminal; only valid UTF-8 is
// a password, so that no two byte strings make one key.
TEST(KeyRules, OnlyValidUtf8IsAPassword)
{
    const struct {
        const char *what;
        std::string bytes;
        std::optional<std::u16string> units;
    } cases[] = {
        {"ASCII", "abcd", u"abcd"},
        {"two-byte", "caf\xC3\xA9", u"caf\u00E9"},
        {"three-byte", "\xE5\xAF\x86\xE7\xA0\x81", u"\u5BC6\u7801"},
        {"four-byte, as a surrogate pair", "\xF0\x9F\x94\x91", u"\U0001F511"},
        {"a stray byte", "ab\xFF" "cd", std::nullopt},
        {"another stray byte", "ab\xFE" "cd", std::nullopt},
        {"a lone continuation byte", "\x80", std::nullopt},
        {"an overlong slash", "\xC0\xAF", std::nullopt},
        {"an overlong three-byte form", "\xE0\x80\xAF", std::nullopt},
        {"a surrogate", "\xED\xA0\x80", std::nullopt},
        {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"a character cut short", "ab\xE5\xAF", std::nullopt},
        {"a lead byte before ASCII", "\xC3" "a", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PasswordFromUtf8(c.bytes), c.units) << c.what;
}

} // namespace
} // namespace arkelo
