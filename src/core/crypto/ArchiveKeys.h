#pragma once

// The keys of one archive: everything its password is needed for, made once when the
// archive is opened or created. Functions that read or write an archive take this instead
// of the password, so the password itself can be wiped as soon as the keys exist.
//
// The keys live in memory of their own (SecureMemory.h): locked where the system allows,
// never in a core dump, and wiped when the last holder lets go.

#include "AES.h"

#include <array>
#include <memory>
#include <string_view>

namespace arkelo {

class ArchiveKeys {
public:
    // The keys of `password` (its UTF-16 code units) by the format's key rules (KeyRules.h)
    // and its digest (PasswordDigest.h).
    static std::shared_ptr<const ArchiveKeys> FromPassword(std::u16string_view password);

    // Node names: the sized-blob key at 16 bytes.
    const TAESEncryptSchedule &nameEncrypt() const { return m_nameEncrypt; }
    const TAESDecryptSchedule &nameDecrypt() const { return m_nameDecrypt; }
    // Thumbnails and previews: the sized-blob key at 32 bytes.
    const TAESEncryptSchedule &pictureEncrypt() const { return m_pictureEncrypt; }
    const TAESDecryptSchedule &pictureDecrypt() const { return m_pictureDecrypt; }
    // Item contents.
    const TAESEncryptSchedule &contentEncrypt() const { return m_contentEncrypt; }
    const TAESDecryptSchedule &contentDecrypt() const { return m_contentDecrypt; }
    // The header's password digest: 32 uppercase hexadecimal digits.
    const std::array<char, 32> &digest() const { return m_digest; }

    ArchiveKeys(const ArchiveKeys &) = delete;
    ArchiveKeys &operator=(const ArchiveKeys &) = delete;

private:
    ArchiveKeys() = default;
    ~ArchiveKeys();
    friend struct ArchiveKeysRelease;

    TAESEncryptSchedule m_nameEncrypt{};
    TAESDecryptSchedule m_nameDecrypt{};
    TAESEncryptSchedule m_pictureEncrypt{};
    TAESDecryptSchedule m_pictureDecrypt{};
    TAESEncryptSchedule m_contentEncrypt{};
    TAESDecryptSchedule m_contentDecrypt{};
    std::array<char, 32> m_digest{};
};

} // namespace arkelo
