#include "KeyRules.h"

#include <algorithm>

namespace arkelo {
namespace {

// The password's UTF-16LE bytes, at most `limit` of them, into `out`.
template <size_t N>
void copyPasswordBytes(const std::u16string &password, size_t limit, std::array<uint8_t, N> &out)
{
    const size_t count = std::min({limit, password.size() * 2, N});
    for (size_t i = 0; i < count; ++i) {
        const char16_t unit = password[i / 2];
        out[i] = static_cast<uint8_t>(i % 2 == 0 ? unit & 0xFF : unit >> 8);
    }
}

} // namespace

std::array<uint8_t, 32> MakeSizedBlobKey(const std::u16string &password, int keyLength)
{
    // The length is counted in characters but the copy is in bytes: a password of n
    // characters contributes only its first n bytes.
    std::array<uint8_t, 32> key{};
    copyPasswordBytes(password, std::min<size_t>(password.size(), static_cast<size_t>(keyLength)), key);
    return key;
}

TAESKey128 MakeNameKey(const std::u16string &password)
{
    TAESKey128 key{};
    copyPasswordBytes(password, password.size(), key);
    return key;
}

TAESKey256 MakePictureKey(const std::u16string &password)
{
    return MakeSizedBlobKey(password, 32);
}

TAESKey256 MakeContentKey(const std::u16string &password)
{
    TAESKey256 key{};
    copyPasswordBytes(password, 32, key);
    key[31] = 0;
    return key;
}

} // namespace arkelo
