#pragma once

// Which language the front ends speak, shared by the window program and `lkbx`: the one the
// command line names, else the one the settings name, else the desktop's (Chinese for any
// zh locale, English for every other).

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace arkelo {

enum class InterfaceLanguage { Chinese, English };

// "zh" or "en", as --lang and the Language setting write them; none for anything else.
std::optional<InterfaceLanguage> LanguageNamed(QStringView name);
QString LanguageName(InterfaceLanguage language);

InterfaceLanguage LanguageOfLocale(const QLocale &locale);
// How the language writes dates and sizes: Simplified Chinese of China, or English.
QLocale LocaleOf(InterfaceLanguage language);

// The language the running program speaks: set once its texts are installed; Chinese, the
// language of the source texts, until then.
InterfaceLanguage CurrentLanguage();
void SetCurrentLanguage(InterfaceLanguage language);

// An empty or unknown name is no choice and passes to the next source.
InterfaceLanguage ChooseLanguage(QStringView commandLine, QStringView setting, const QLocale &locale);

// Takes "--lang NAME" or "--lang=NAME" out of `arguments` (all of them, the last one
// counting) and returns the name: "" when there is none, or when it lacks its value.
QString TakeLanguageOption(QStringList &arguments);

} // namespace arkelo
