#include "AppEntry.h"

#include "SingleInstance.h"
#include "UnitMain.h"
#include "gui/viewers/UnitImage.h"
#include "gui/player/UnitPlayer.h"
#include "gui/viewers/UnitText.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace arkelo {

bool ConfigureApplication()
{
    // No display name: Qt would append it to every caption, and the captions are fixed texts.
    QApplication::setApplicationName(QStringLiteral("Arkelo"));
    QApplication::setApplicationVersion(QStringLiteral(ARKELO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("arkelo"));

    // The interface is Chinese whatever the system's language, so Qt's own texts are too.
    auto *qtTexts = new QTranslator(QCoreApplication::instance());
    if (!qtTexts->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qtTexts;
        return false;
    }
    QCoreApplication::installTranslator(qtTexts);
    return true;
}

int RunArkelo(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ConfigureApplication();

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
