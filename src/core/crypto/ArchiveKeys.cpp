/*
 * Derives the name, picture and content keys and a digest from one password, and keeps the keys as
 * ready AES schedules for both directions. The object lives in memory from AllocateSecureMemory
 * and is handed out as a shared pointer to const.
 */
#include "ArchiveKeys.h"

#include "KeyRules.h"
#include "PasswordDigest.h"
#include "SecureMemory.h"

#include <algorithm>
#include <new>
#include <string>

namespace arkelo {

struct ArchiveKeysRelease {
    // Placement new calls for an explicit destructor call, which must come first because it wipes
    // the secrets while the memory is still held.
    void operator()(const ArchiveKeys *keys) const
    {
        keys->~ArchiveKeys();
        FreeSecureMemory(const_cast<ArchiveKeys *>(keys), sizeof(ArchiveKeys));
    }
};

ArchiveKeys::~ArchiveKeys()
{
    // The schedules wipe themselves.
    SecureWipe(m_digest.data(), m_digest.size());
}

std::shared_ptr<const ArchiveKeys> ArchiveKeys::FromPassword(std::u16string_view password)
{
    void *memory = AllocateSecureMemory(sizeof(ArchiveKeys));
    ArchiveKeys *keys = new (memory) ArchiveKeys;
    // Ownership is taken before any key is derived, so an exception below still destroys the
    // object and frees its memory.
    std::shared_ptr<const ArchiveKeys> owner(keys, ArchiveKeysRelease());

    std::u16string units(password);
    // The working copy of the password is wiped by hand on both the normal and the exception path.
    const auto wipeUnits = [&units] { SecureWipe(units.data(), units.size() * sizeof(char16_t)); };
    try {
        TAESKey128 nameKey = MakeNameKey(units);
        const WipeOnExit wipeName(nameKey);
        keys->m_nameEncrypt = ExpandAesEncryptKey(nameKey);
        keys->m_nameDecrypt = ExpandAesDecryptKey(nameKey);

        TAESKey256 pictureKey = MakePictureKey(units);
        const WipeOnExit wipePicture(pictureKey);
        keys->m_pictureEncrypt = ExpandAesEncryptKey(pictureKey);
        keys->m_pictureDecrypt = ExpandAesDecryptKey(pictureKey);

        TAESKey256 contentKey = MakeContentKey(units);
        const WipeOnExit wipeContent(contentKey);
        keys->m_contentEncrypt = ExpandAesEncryptKey(contentKey);
        keys->m_contentDecrypt = ExpandAesDecryptKey(contentKey);

        std::string digest = MakePasswordDigest(units);
        // The smaller size bounds the copy, so a longer digest cannot run past m_digest.
        std::copy_n(digest.begin(), std::min(digest.size(), keys->m_digest.size()), keys->m_digest.begin());
        SecureWipe(digest.data(), digest.size());
    } catch (...) {
        wipeUnits();
        throw;
    }
    wipeUnits();
    return owner;
}

} // namespace arkelo
