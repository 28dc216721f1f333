#include "OwnClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace arkelo {

void ForgetOwnClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    // Without a display server the clipboard lives in this process alone: all of it is ours.
    const QString platform = QGuiApplication::platformName();
    const bool inProcess = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    if (inProcess || clipboard->ownsClipboard())
        clipboard->clear(QClipboard::Clipboard);
    if (clipboard->ownsSelection())
        clipboard->clear(QClipboard::Selection);
}

} // namespace arkelo
