#include "GuiTestSupport.h"

#include "gui/app/Settings.h"

#include <QFile>

namespace arkelo::test {

void WriteQuietSettings(const QString &extra)
{
    QFile file(SettingsFilePath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    {
        const QString quiet = extra.contains(u"DoNotDisplay") ? QString() : QStringLiteral("DoNotDisplay=1\n");
        file.write((QStringLiteral("[General]\n") + quiet + extra).toUtf8());
    }
}

} // namespace arkelo::test
