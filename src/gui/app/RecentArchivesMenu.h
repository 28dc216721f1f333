#pragma once

// The File menu's "最近打开(&J)": an entry per recent archive (RecentArchives.h), "清除列表"
// and the check box that turns the list off. Its entries are made anew each time it opens,
// so that archives whose files are gone never show.

#include "gui/common/RecentArchives.h"

#include <QMenu>

#include <functional>

namespace arkelo {

class RecentArchivesMenu final : public QMenu {
    Q_OBJECT
public:
    using Open = std::function<void(const QString &path)>;

    // `recent` must outlive the menu; `open` runs for the entry chosen.
    RecentArchivesMenu(RecentArchives &recent, Open open, QWidget *parent = nullptr);

    void rebuild();

private:
    RecentArchives &m_recent;
    Open m_open;
};

// The text of a recent archive's entry: its number as accelerator, then its path, with any
// "&" of the path shown as itself.
QString RecentEntryText(int index, const QString &path);

} // namespace arkelo
