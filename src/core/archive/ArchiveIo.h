#pragma once

// Internal helpers of the archive engines: handling the password so that no copy of it
// outlives its use unwiped.

#include "EngineErrors.h"
#include "core/crypto/AES.h"
#include "core/file/Stream.h"

#include <QString>

#include <exception>
#include <string>

namespace arkelo::archive_detail {

// The password's UTF-16 code units for the key rules, copied straight from the QString and
// wiped when this goes.
class PasswordUnits {
public:
    explicit PasswordUnits(const QString &password);
    ~PasswordUnits();
    PasswordUnits(const PasswordUnits &) = delete;
    PasswordUnits &operator=(const PasswordUnits &) = delete;
    const std::u16string &units() const { return m_units; }

private:
    std::u16string m_units;
};

// The content key's schedules, with the key bytes wiped once they are expanded.
TAESEncryptSchedule ContentEncryptSchedule(const QString &password);
TAESDecryptSchedule ContentDecryptSchedule(const QString &password);

} // namespace arkelo::archive_detail
