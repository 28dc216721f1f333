#pragma once

// Which archive and the keys to it: what the engines take to read or change an archive, in
// place of its name and password. Copies share the one set of keys.

#include "core/crypto/ArchiveKeys.h"

#include <QString>

#include <memory>

namespace arkelo {

struct ArchiveRef {
    QString fileName;
    std::shared_ptr<const ArchiveKeys> keys;
};

// The keys of a password held as text (a dialog's field, a password file's line).
std::shared_ptr<const ArchiveKeys> KeysOfPassword(const QString &password);

inline ArchiveRef MakeArchiveRef(const QString &fileName, const QString &password)
{
    return {fileName, KeysOfPassword(password)};
}

} // namespace arkelo
