#include "AppEntry.h"

#include "SingleInstance.h"
#include "UnitMain.h"
#include "gui/viewers/UnitImage.h"
#include "gui/viewers/UnitPlayer.h"
#include "gui/viewers/UnitText.h"

#include <QApplication>

namespace arkelo {

int RunArkelo(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Arkelo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Arkelo"));
    QApplication::setApplicationVersion(QStringLiteral(ARKELO_VERSION));

    SingleInstance instance;
    if (instance.otherInstanceRunning()) {
        QApplication::beep();
        return 0;
    }

    const QStringList arguments = QApplication::arguments();
    TFmMain fmMain(arguments.size() > 1 ? arguments.at(1) : QString());
    TFmImage fmImage;
    TFmPlayer fmPlayer;
    TFmText fmText;
    fmMain.setViewers(&fmImage, &fmPlayer);

    QObject::connect(&instance, &SingleInstance::activationRequested, &fmMain, [&fmMain] {
        if (fmMain.isMinimized())
            fmMain.showNormal();
        fmMain.raise();
        fmMain.activateWindow();
    });
    // Closing the main window ends the program even while a viewer window is open.
    fmMain.setAttribute(Qt::WA_QuitOnClose);
    fmImage.setAttribute(Qt::WA_QuitOnClose, false);
    fmPlayer.setAttribute(Qt::WA_QuitOnClose, false);
    fmText.setAttribute(Qt::WA_QuitOnClose, false);

    fmMain.show();
    return QApplication::exec();
}

} // namespace arkelo
