#include "PasswordStrength.h"

#include <zxcvbn.h>

#include <algorithm>
#include <cmath>

namespace arkelo {
namespace {

constexpr double Hour = 3600;
constexpr double Year = 365.25 * 24 * Hour;

// zxcvbn knows English patterns only and counts each byte of a multi-byte character as a
// random one, so five common Chinese characters would score a hundred bits. No password
// holds more than a random one of its length: an ASCII character at most one of the 95
// printable ones, any other at most one of the 3,500 characters in common Chinese use.
double randomPasswordBits(std::string_view utf8)
{
    double bits = 0;
    for (unsigned char byte : utf8) {
        if (byte < 0x80)
            bits += std::log2(95.0);
        else if (byte >= 0xC0)  // the lead byte of a multi-byte character
            bits += std::log2(3500.0);
    }
    return bits;
}

PasswordVerdict verdictFor(double seconds)
{
    if (seconds < Hour)
        return PasswordVerdict::VeryWeak;
    if (seconds < Year)
        return PasswordVerdict::Weak;
    if (seconds < 100 * Year)
        return PasswordVerdict::Fair;
    return PasswordVerdict::Strong;
}

} // namespace

PasswordStrength StrengthOfBits(double bits)
{
    PasswordStrength strength;
    strength.bits = bits;
    strength.secondsOffline = std::exp2(bits) / OfflineGuessesPerSecond;
    strength.verdict = verdictFor(strength.secondsOffline);
    return strength;
}

PasswordStrength EstimatePasswordStrength(std::string_view password, const std::vector<std::string> &userWords)
{
    const std::string text(password);  // zxcvbn wants it terminated
    std::vector<const char *> dictionary;
    for (const std::string &word : userWords)
        if (!word.empty())
            dictionary.push_back(word.c_str());
    dictionary.push_back(nullptr);

    return StrengthOfBits(text.empty() ? 0 : std::min(ZxcvbnMatch(text.c_str(), dictionary.data(), nullptr), randomPasswordBits(text)));
}

} // namespace arkelo
