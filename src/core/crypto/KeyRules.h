#pragma once

// The rules that turn an archive password (UTF-16 code units) into AES keys. There is no
// derivation: the key bytes are the password's UTF-16LE bytes, so stored archives stay
// readable.

#include "AES.h"

#include <optional>
#include <string>
#include <string_view>

namespace arkelo {

// The longest password, in UTF-16 code units: the keys hold no more of it.
constexpr size_t MaxPasswordLength = 16;

// A password typed or read as bytes, as the code units the keys are made from; nothing
// when the bytes are not valid UTF-8 (a stray byte, an overlong form, a surrogate, a cut
// character). A decoder that put U+FFFD in their place would make one key of many
// passwords: "ab\xFFcd" would open an archive made with "ab\xFEcd".
std::optional<std::u16string> PasswordFromUtf8(std::string_view bytes);

// Sized-blob key of `keyLength` (16, 24 or 32) bytes: zeros, then the first
// min(L, keyLength) bytes of the UTF-16LE password, L being its length in code units.
// Only the first `keyLength` bytes of the result are meaningful.
std::array<uint8_t, 32> MakeSizedBlobKey(const std::u16string &password, int keyLength);

// 16-byte AES-128 key for node names (the sized-blob rule at 16 bytes).
TAESKey128 MakeNameKey(const std::u16string &password);

// 32-byte AES-256 key for thumbnails and preview pictures (the sized-blob rule at 32 bytes).
TAESKey256 MakePictureKey(const std::u16string &password);

// 32-byte content key: min(2L, 32) bytes of the UTF-16LE password, then byte 31 set to zero.
TAESKey256 MakeContentKey(const std::u16string &password);

} // namespace arkelo
