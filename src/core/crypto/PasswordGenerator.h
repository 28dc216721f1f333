#pragma once

// Random passwords for new archives: 16 characters, the most an archive password holds, from
// an alphabet without characters that look alike (0 O o, 1 I l), drawn uniformly from the
// system's random source. 62 symbols make about 95 bits.

#include <string>
#include <string_view>

namespace arkelo {

inline constexpr std::string_view GeneratedPasswordAlphabet =
    "23456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz#%+-=@";
inline constexpr int GeneratedPasswordLength = 16;

// What a generated password holds: 16 draws from 62 symbols.
double GeneratedPasswordBits();

// Throws std::system_error when the system has no random source to give.
std::string GeneratePassword();

} // namespace arkelo
