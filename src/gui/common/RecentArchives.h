#pragma once

// The archives opened last, for the File menu and the welcome dialog: their file paths,
// newest first, in Settings.ini's section [RecentArchives]. Only the archives' own file names
// are kept, never a name from inside one. A setting turns the list off, which forgets it.

#include "Settings.h"

#include <QSettings>
#include <QString>
#include <QStringList>

namespace arkelo {

namespace RecentKeys {
inline constexpr SettingValue<bool> Remember{u"RecentArchives/Remember", true, false, true};
} // namespace RecentKeys

class RecentArchives {
public:
    static constexpr int MaxEntries = 8;

    // Reads and writes `ini`, which must outlive this object.
    explicit RecentArchives(QSettings &ini);

    bool remembered() const;
    // Off forgets the list as well.
    void setRemembered(bool remember);

    // Newest first; entries whose files are gone are dropped from the list, in the file too.
    QStringList paths();
    // Puts the archive at `path` first (once, by its absolute path); nothing while off.
    void add(const QString &path);
    void clear();

private:
    QStringList stored() const;
    void store(const QStringList &paths);

    QSettings &m_ini;
};

} // namespace arkelo
