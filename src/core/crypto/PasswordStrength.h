#pragma once

// How long a password holds against someone with a copy of an archive. The archive stores an
// unsalted MD5 of the password and takes its keys from the password itself, so a copy can be
// attacked offline at the speed of MD5 on a graphics card; the estimate is zxcvbn's (patterns,
// dictionaries, keyboard walks), turned into the time such an attacker needs to try every
// guess up to the password.

#include <string>
#include <string_view>
#include <vector>

namespace arkelo {

// One graphics card running MD5.
inline constexpr double OfflineGuessesPerSecond = 1e10;

enum class PasswordVerdict { VeryWeak, Weak, Fair, Strong };

struct PasswordStrength {
    double bits = 0;                 // log2 of the guesses needed
    double secondsOffline = 0;       // at OfflineGuessesPerSecond
    PasswordVerdict verdict = PasswordVerdict::VeryWeak;
    // Below Strong a user is warned (never forbidden): a century offline is the safe level.
    bool safe() const { return verdict == PasswordVerdict::Strong; }
};

// The verdict for a password of `bits` known from how it was made (a generated one).
PasswordStrength StrengthOfBits(double bits);

// `password` in UTF-8. `userWords` are words particularly bad for this archive (its file
// name, say), counted as dictionary words.
PasswordStrength EstimatePasswordStrength(std::string_view password, const std::vector<std::string> &userWords = {});

} // namespace arkelo
