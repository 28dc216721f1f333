/*
 * Draws passwords from getrandom by rejection sampling: a pool of random bytes is filled,
 * unsuitable bytes are skipped, and the rest pick symbols until the password is full.
 */
#include "PasswordGenerator.h"

#include "SecureWipe.h"

#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <system_error>

namespace arkelo {
namespace {

void randomBytes(unsigned char *buffer, size_t length)
{
    while (length > 0) {
        // May deliver fewer bytes than asked or be interrupted by a signal, hence the loop.
        const ssize_t got = getrandom(buffer, length, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        buffer += got;
        length -= static_cast<size_t>(got);
    }
}

} // namespace

double GeneratedPasswordBits()
{
    return GeneratedPasswordLength * std::log2(static_cast<double>(GeneratedPasswordAlphabet.size()));
}

std::string GeneratePassword()
{
    constexpr size_t Symbols = GeneratedPasswordAlphabet.size();
    // Bytes at or above the largest multiple of the alphabet's size are drawn again, so that
    // every symbol is equally likely.
    constexpr unsigned Limit = 256 / Symbols * Symbols;
    // With 62 symbols Limit is 248: bytes 248 to 255 are skipped, and each symbol has exactly four
    // byte values.
    std::string password;
    unsigned char pool[64];
    while (password.size() < GeneratedPasswordLength) {
        randomBytes(pool, sizeof pool);
        for (unsigned char byte : pool)
            if (byte < Limit && password.size() < GeneratedPasswordLength)
                password.push_back(GeneratedPasswordAlphabet[byte % Symbols]);
    }
    // The pool determines the password, so it must not linger on the stack.
    SecureWipe(pool, sizeof pool);
    return password;
}

} // namespace arkelo
