/*
 * Maps names and locales to one of two languages and back, and holds the current one for the whole
 * process. The name TakeLanguageOption extracts can serve as ChooseLanguage's commandLine; the
 * result takes effect only when passed to SetCurrentLanguage.
 */
#include "InterfaceLanguage.h"

#include <QStringList>

#include <atomic>

namespace arkelo {

// The match is exact: "EN" and "en_US" give none.
std::optional<InterfaceLanguage> LanguageNamed(QStringView name)
{
    if (name == u"zh")
        return InterfaceLanguage::Chinese;
    if (name == u"en")
        return InterfaceLanguage::English;
    return std::nullopt;
}

QString LanguageName(InterfaceLanguage language)
{
    return language == InterfaceLanguage::Chinese ? QStringLiteral("zh") : QStringLiteral("en");
}

InterfaceLanguage LanguageOfLocale(const QLocale &locale)
{
    return locale.language() == QLocale::Chinese ? InterfaceLanguage::Chinese : InterfaceLanguage::English;
}

QLocale LocaleOf(InterfaceLanguage language)
{
    return language == InterfaceLanguage::Chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                                  : QLocale(QLocale::English, QLocale::UnitedStates);
}

namespace {
// Atomic so threads may read it during a change; relaxed order publishes no other data along with
// it.
std::atomic<InterfaceLanguage> Current{InterfaceLanguage::Chinese};
}

InterfaceLanguage CurrentLanguage()
{
    return Current.load(std::memory_order_relaxed);
}

void SetCurrentLanguage(InterfaceLanguage language)
{
    Current.store(language, std::memory_order_relaxed);
}

InterfaceLanguage ChooseLanguage(QStringView commandLine, QStringView setting, const QLocale &locale)
{
    if (const auto chosen = LanguageNamed(commandLine))
        return *chosen;
    // Only the setting is trimmed: " en " counts here but not on the command line.
    if (const auto chosen = LanguageNamed(setting.trimmed()))
        return *chosen;
    return LanguageOfLocale(locale);
}

QString TakeLanguageOption(QStringList &arguments)
{
    static const QString Option = QStringLiteral("--lang");
    QString name;
    // The index stays put after a removal because the next argument slides into its place: "--lang
    // en --lang=zh x" yields "en", then "zh", and leaves "x".
    for (qsizetype index = 0; index < arguments.size();) {
        const QString &argument = arguments.at(index);
        if (argument == Option) {
            const bool hasValue = index + 1 < arguments.size();
            name = hasValue ? arguments.at(index + 1) : QString();
            arguments.remove(index, hasValue ? 2 : 1);
        } else if (argument.startsWith(Option + u'=')) {
            // Copied before the removal, which invalidates the reference `argument`.
            name = argument.mid(Option.size() + 1);
            arguments.remove(index);
        } else {
            ++index;
        }
    }
    return name;
}

} // namespace arkelo
