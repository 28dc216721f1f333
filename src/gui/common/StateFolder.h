#pragma once

// The program's state folder (Arkelo below the user's state folder, $XDG_STATE_HOME or
// ~/.local/state): what it keeps between runs that is neither a setting nor a cache, such as
// where a video stopped. Whatever it holds about an archive is sealed with that archive's
// keys (StateSeal.h) and wiped when the archive locks.

#include <QByteArray>
#include <QString>

namespace arkelo {

// The folder, created private to the user when missing.
QString StateFolder();

// Writes `bytes` as the file `path` whole or not at all, readable by the user only.
bool WriteStateFile(const QString &path, const QByteArray &bytes);

// Overwrites the file at `path` with zeros, syncs and removes it; nothing when there is none.
void WipeStateFile(const QString &path);

} // namespace arkelo
