/*
 * Starts the program and runs its event loop. The language is settled and its translators
 * installed before the first window is made, because the windows take their texts from them; a
 * second instance beeps and leaves before that point. The windows are locals of RunArkelo and live
 * until the loop ends.
 */
#include "AppEntry.h"

#include "SingleInstance.h"
#include "UnitMain.h"
#include "gui/viewers/UnitImage.h"
#include "gui/player/UnitPlayer.h"
#include "gui/common/Settings.h"
#include "gui/viewers/UnitText.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>
#include <vector>

namespace arkelo {

bool ConfigureApplication(InterfaceLanguage language)
{
    // No display name: Qt would append it to every caption, and the captions are fixed texts.
    QApplication::setApplicationName(QStringLiteral("Arkelo"));
    QApplication::setApplicationVersion(QStringLiteral(ARKELO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("arkelo"));

    // Qt does not take ownership of an installed translator, so this list keeps them alive between
    // calls. The old ones are removed before they are destroyed.
    static std::vector<std::unique_ptr<QTranslator>> installed;
    for (const auto &translator : installed)
        QCoreApplication::removeTranslator(translator.get());
    installed.clear();
    bool complete = true;
    const auto install = [&complete](const QLocale &locale, const QString &name, const QString &folder) {
        auto translator = std::make_unique<QTranslator>();
        // A translation that does not load only clears the flag; the language is still set below.
        if (!translator->load(locale, name, QStringLiteral("_"), folder)) {
            complete = false;
            return;
        }
        QCoreApplication::installTranslator(translator.get());
        installed.push_back(std::move(translator));
    };
    // The program's texts are Chinese without a translation, and Qt's English.
    if (language == InterfaceLanguage::Chinese)
        install(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    else
        install(QLocale(QLocale::English), QStringLiteral("arkelo"), QStringLiteral(":/i18n"));
    SetCurrentLanguage(language);
    return complete;
}

int RunArkelo(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments();
    // Comes before arguments.at(1) is read below, so that the option is not taken for an archive
    // path.
    const QString languageOption = TakeLanguageOption(arguments);
    ConfigureApplication(ChooseLanguage(languageOption, SettingsFile().language(), QLocale::system()));

    SingleInstance instance;
    if (instance.otherInstanceRunning()) {
        QApplication::beep();
        return 0;
    }

    TFmMain fmMain(arguments.size() > 1 ? arguments.at(1) : QString());
    TFmImage fmImage;
    TFmPlayer fmPlayer;
    TFmText fmText;
    // The main window keeps working with viewers it does not own; being declared after it, they
    // are destroyed before it.
    fmMain.setViewers(&fmImage, &fmPlayer);

    QObject::connect(&instance, &SingleInstance::activationRequested, &fmMain, [&fmMain] {
        // Raising alone does not bring back a minimized window, so it is restored first.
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
