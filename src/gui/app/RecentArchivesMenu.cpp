/*
 * Fills the recent-archives menu from the RecentArchives list and sends the user's choices back to
 * it or to the `open` callback. rebuild() throws away all entries and makes them again, both in
 * the constructor and on each aboutToShow, so no pointer to an entry may be kept across an
 * opening.
 */
#include "RecentArchivesMenu.h"

#include <QDir>

namespace arkelo {

QString RecentEntryText(int index, const QString &path)
{
    // The ampersands are doubled before the accelerator's own is added: index 0 with "/a&b" gives
    // "&1 /a&&b", where separators are slashes. The path is the last argument filled in, so a "%1"
    // inside it is not taken for a place marker.
    QString shown = QDir::toNativeSeparators(path);
    shown.replace(u'&', QStringLiteral("&&"));
    // Entries past the ninth keep their place without an accelerator.
    return index < 9 ? QStringLiteral("&%1 %2").arg(index + 1).arg(shown) : shown;
}

RecentArchivesMenu::RecentArchivesMenu(RecentArchives &recent, Open open, QWidget *parent)
    : QMenu(tr("最近打开(&J)"), parent), m_recent(recent), m_open(std::move(open))
{
    setObjectName(QStringLiteral("MnRecentArchives"));
    connect(this, &QMenu::aboutToShow, this, &RecentArchivesMenu::rebuild);
    rebuild();
}

void RecentArchivesMenu::rebuild()
{
    clear();
    const QStringList paths = m_recent.paths();
    for (int index = 0; index < paths.size(); ++index) {
        const QString path = paths[index];
        QAction *entry = addAction(RecentEntryText(index, path));
        entry->setObjectName(QStringLiteral("MnRecentArchive%1").arg(index + 1));
        // Queued: the archive opens once the menu has closed.
        connect(entry, &QAction::triggered, this, [this, path] {
            QMetaObject::invokeMethod(this, [this, path] { m_open(path); }, Qt::QueuedConnection);
        });
    }
    // A disabled line stands in for the empty list and tells "nothing yet" from "not recorded".
    if (paths.isEmpty())
        addAction(m_recent.remembered() ? tr("（无）") : tr("（不记录）"))->setEnabled(false);
    addSeparator();
    QAction *clearList = addAction(tr("清除列表(&C)"));
    clearList->setObjectName(QStringLiteral("MnClearRecentArchives"));
    clearList->setEnabled(!paths.isEmpty());
    connect(clearList, &QAction::triggered, this, [this] { m_recent.clear(); });
    QAction *remember = addAction(tr("记录最近打开的加密档案(&R)"));
    remember->setObjectName(QStringLiteral("MnRememberRecentArchives"));
    remember->setCheckable(true);
    // Checked before the connection is made, so building the menu does not itself call
    // setRemembered.
    remember->setChecked(m_recent.remembered());
    connect(remember, &QAction::toggled, this, [this](bool on) { m_recent.setRemembered(on); });
}

} // namespace arkelo
