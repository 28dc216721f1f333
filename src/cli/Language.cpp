/*
 * Reads the language stored in a settings file and installs the translators for a chosen language.
 * The two are independent: the caller decides how the stored text becomes the language that is
 * installed.
 */
#include "Language.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

namespace arkelo::cli {

QString LanguageSetting()
{
    // Where the window program keeps it (gui/common/Settings.h).
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                         + QStringLiteral("/Arkelo/1.0/Settings.ini");
    if (!QFileInfo::exists(path))
        return {};
    // A file without the key gives an empty string too, so callers need not tell the two cases
    // apart.
    return QSettings(path, QSettings::IniFormat).value(QStringLiteral("Language")).toString().trimmed();
}

bool InstallTexts(InterfaceLanguage language)
{
    // Set before any translation is loaded, so CurrentLanguage() reports the choice even when a
    // file is missing.
    SetCurrentLanguage(language);
    if (language == InterfaceLanguage::English)
        return true;
    const QLocale chinese = LocaleOf(language);
    bool complete = true;
    for (const auto &[name, folder] : {std::pair{QStringLiteral("lkbx"), QStringLiteral(":/i18n")},
                                       std::pair{QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)}}) {
        // Owned by the application, which lkbx keeps until it exits.
        auto *translator = new QTranslator(QCoreApplication::instance());
        // One missing translation does not stop the other from being installed; it only turns the
        // result false.
        if (translator->load(chinese, name, QStringLiteral("_"), folder))
            QCoreApplication::installTranslator(translator);
        else
            complete = false;
    }
    return complete;
}

} // namespace arkelo::cli
