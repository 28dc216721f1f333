/*
 * Keeps the list in numbered settings keys with no copy in memory: reading goes through stored(),
 * and each change rewrites the keys through store(), which also syncs the file.
 */
#include "RecentArchives.h"

#include <QFileInfo>

namespace arkelo {

namespace {

// File1 is the newest; hand-edited gaps are skipped.
QString fileKey(int index)
{
    return QStringLiteral("RecentArchives/File%1").arg(index + 1);
}

} // namespace

RecentArchives::RecentArchives(QSettings &ini)
    : m_ini(ini)
{
}

bool RecentArchives::remembered() const
{
    return RecentKeys::Remember.read(m_ini);
}

void RecentArchives::setRemembered(bool remember)
{
    RecentKeys::Remember.write(m_ini, remember);
    if (!remember)
        store({});
    m_ini.sync();
}

QStringList RecentArchives::paths()
{
    const QStringList listed = stored();
    QStringList existing;
    for (const QString &path : listed)
        if (QFileInfo(path).isFile())
            existing << path;
    if (existing.size() != listed.size())
        store(existing);
    return existing;
}

void RecentArchives::add(const QString &path)
{
    if (!remembered() || path.isEmpty())
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = stored();
    // Taking the path out first moves a reopened archive up: with A, B, C stored, adding C gives
    // C, A, B.
    list.removeAll(absolute);
    list.prepend(absolute);
    store(list.mid(0, MaxEntries));
}

void RecentArchives::clear()
{
    store({});
}

QStringList RecentArchives::stored() const
{
    QStringList list;
    for (int index = 0; index < MaxEntries; ++index) {
        const QString path = m_ini.value(fileKey(index)).toString();
        if (!path.isEmpty() && !list.contains(path))
            list << path;
    }
    return list;
}

void RecentArchives::store(const QStringList &paths)
{
    for (int index = 0; index < MaxEntries; ++index) {
        // Keys past the end of the list are removed, so a shorter list leaves no old entries
        // behind and an empty one removes them all.
        if (index < paths.size())
            m_ini.setValue(fileKey(index), paths[index]);
        else
            m_ini.remove(fileKey(index));
    }
    m_ini.sync();
}

} // namespace arkelo
