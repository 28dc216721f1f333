/*
 * Turns password bytes into UTF-16 code units and those into AES keys. PasswordFromUtf8 decodes
 * strictly and gives nothing at the first fault; the key makers then lay the units out low byte
 * first in a zero-filled array, differing in how many bytes they let copyPasswordBytes take. Any
 * change to these limits changes the keys and so locks out existing archives.
 */
#include "KeyRules.h"

#include <algorithm>

namespace arkelo {
namespace {

// The password's UTF-16LE bytes, at most `limit` of them, into `out`.
template <size_t N>
void copyPasswordBytes(const std::u16string &password, size_t limit, std::array<uint8_t, N> &out)
{
    // Bounded by the rule's limit, the bytes the password has and the key's size, so neither array
    // is overrun.
    const size_t count = std::min({limit, password.size() * 2, N});
    for (size_t i = 0; i < count; ++i) {
        const char16_t unit = password[i / 2];
        out[i] = static_cast<uint8_t>(i % 2 == 0 ? unit & 0xFF : unit >> 8);
    }
}

} // namespace

std::optional<std::u16string> PasswordFromUtf8(std::string_view bytes)
{
    std::u16string units;
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<uint8_t>(bytes[i]);
        size_t length = 0;
        char32_t code = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // C0 and C1 are left out because they could only begin overlong forms.
            length = 2;
            code = lead & 0x1F;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
            least = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + length > bytes.size())
            return std::nullopt;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<uint8_t>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        // Catches what the lead byte lets through: E0 80 80 decodes to 0, below 0x800, and ED A0
        // 80 to the surrogate D800.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        // Beyond 16 bits a character becomes a surrogate pair: U+1F600 leaves 0xF600, giving D83D
        // and DE00.
        if (code >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(code);
        }
        i += length;
    }
    return units;
}

std::array<uint8_t, 32> MakeSizedBlobKey(const std::u16string &password, int keyLength)
{
    // The length is counted in characters but the copy is in bytes: a password of n
    // characters contributes only its first n bytes.
    std::array<uint8_t, 32> key{};
    // For "abcd" at 16 the limit is 4 bytes, so the key starts 61 00 62 00 and the rest stays
    // zero.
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
    // Byte 31 is the high byte of the 16th unit, so this alters the key only when a password that
    // long has a unit above 0xFF there.
    key[31] = 0;
    return key;
}

} // namespace arkelo
