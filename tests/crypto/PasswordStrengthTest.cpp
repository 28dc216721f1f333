#include "core/crypto/PasswordGenerator.h"
#include "core/crypto/PasswordStrength.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace arkelo {
namespace {

TEST(PasswordStrength, VerdictsOnATableOfPasswords)
{
    struct Case {
        const char *password;
        PasswordVerdict verdict;
    };
    const Case cases[] = {
        {"", PasswordVerdict::VeryWeak},
        {"123456", PasswordVerdict::VeryWeak},
        {"password", PasswordVerdict::VeryWeak},
        {"qwertyuiop", PasswordVerdict::VeryWeak},
        {"aaaaaaaaaaaaaaaa", PasswordVerdict::VeryWeak},
        {"correct horse", PasswordVerdict::VeryWeak},
        {"Tr0ub4dor&3", PasswordVerdict::Weak},
        {"Xk7#pQ2m", PasswordVerdict::Weak},
        // Five common Chinese characters are no stronger than five random common ones.
        {"\xe6\x94\xb6\xe8\x97\x8f\xe5\xa4\xb9\xe5\xaf\x86\xe7\xa0\x81", PasswordVerdict::Fair},
        {"Xk7#pQ2mVb9=rT4w", PasswordVerdict::Strong},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password);
        const PasswordStrength strength = EstimatePasswordStrength(c.password);
        EXPECT_EQ(strength.verdict, c.verdict) << strength.bits << " bits";
        EXPECT_EQ(strength.safe(), c.verdict == PasswordVerdict::Strong);
    }
}

TEST(PasswordStrength, TimeOfflineFollowsTheBitsAndTheArchivesOwnWordsCount)
{
    const PasswordStrength strength = EstimatePasswordStrength("Tr0ub4dor&3");
    EXPECT_NEAR(strength.secondsOffline, std::exp2(strength.bits) / 1e10, strength.secondsOffline * 1e-9);

    const double alone = EstimatePasswordStrength("holiday2024").bits;
    const double named = EstimatePasswordStrength("holiday2024", {"holiday2024"}).bits;
    EXPECT_LT(named, alone) << "the archive's own name is a bad password";
}

TEST(PasswordGenerator, SixteenUniformCharactersFromTheAlphabet)
{
    static_assert(GeneratedPasswordAlphabet.size() == 62);
    for (char lookalike : std::string_view("0O1Il|o"))
        EXPECT_EQ(GeneratedPasswordAlphabet.find(lookalike), std::string_view::npos) << lookalike;

    std::map<char, int> counts;
    std::set<std::string> seen;
    constexpr int Passwords = 2000;
    int safe = 0;
    for (int i = 0; i < Passwords; ++i) {
        const std::string password = GeneratePassword();
        ASSERT_EQ(password.size(), 16u);
        for (char c : password) {
            ASSERT_NE(GeneratedPasswordAlphabet.find(c), std::string_view::npos) << c;
            ++counts[c];
        }
        seen.insert(password);
        // The estimator sees a pattern in a few in a thousand ("849", "STU"), where the window
        // shows the generator's own strength instead.
        safe += EstimatePasswordStrength(password).safe();
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(Passwords));
    EXPECT_GE(safe, Passwords * 99 / 100);
    // 32,000 draws over 62 symbols: about 516 each (standard deviation 23). The modulo of a
    // byte without rejection would give the first 8 symbols a quarter more, about 5,000
    // together where 4,129 (deviation 64) are due.
    EXPECT_EQ(counts.size(), GeneratedPasswordAlphabet.size());
    int firstEight = 0;
    for (const auto &[symbol, count] : counts) {
        EXPECT_GT(count, 380) << symbol;
        EXPECT_LT(count, 652) << symbol;
        if (GeneratedPasswordAlphabet.find(symbol) < 8)
            firstEight += count;
    }
    EXPECT_GT(firstEight, 3740);
    EXPECT_LT(firstEight, 4520);
}

} // namespace
} // namespace arkelo
