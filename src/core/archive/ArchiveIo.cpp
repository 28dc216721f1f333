/*
 * Turns a password into expanded AES-256 schedules by way of two short-lived secrets, the UTF-16
 * copy and the key.
 */
#include "ArchiveIo.h"

#include "core/crypto/KeyRules.h"

namespace arkelo::archive_detail {

PasswordUnits::PasswordUnits(const QString &password)
    : m_units(reinterpret_cast<const char16_t *>(password.constData()), static_cast<size_t>(password.size()))
{
}

PasswordUnits::~PasswordUnits()
{
    SecureWipe(m_units.data(), m_units.size() * sizeof(char16_t));
}

TAESEncryptSchedule ContentEncryptSchedule(const QString &password)
{
    // The temporary dies at the end of this statement, so the copy is wiped before expansion
    // starts.
    TAESKey256 key = MakeContentKey(PasswordUnits(password).units());
    const WipeOnExit wipeKey(key);
    return ExpandAesEncryptKey(key);
}

TAESDecryptSchedule ContentDecryptSchedule(const QString &password)
{
    TAESKey256 key = MakeContentKey(PasswordUnits(password).units());
    // Declared after the key, so it is destroyed first, once the returned schedule is built.
    const WipeOnExit wipeKey(key);
    return ExpandAesDecryptKey(key);
}

} // namespace arkelo::archive_detail
