// Which language the front ends speak: the command line over the setting over the desktop.

#include "core/archive/InterfaceLanguage.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace arkelo {
namespace {

constexpr InterfaceLanguage Zh = InterfaceLanguage::Chinese;
constexpr InterfaceLanguage En = InterfaceLanguage::English;

TEST(InterfaceLanguage, CommandLineOverSettingOverLocale)
{
    // A name that is not recognised falls through to the next source instead of failing: the
    // setting "fr" leaves the choice to the locale. Spaces around the setting are ignored, but
    // case counts, so "ZH" on the command line is unknown and en_US decides. Any locale that is
    // not Chinese gives English.
    const struct {
        const char16_t *commandLine;
        const char16_t *setting;
        const char *locale;
        InterfaceLanguage chosen;
    } cases[] = {
        {u"", u"", "zh_CN", Zh},      {u"", u"", "zh_TW", Zh},    {u"", u"", "zh", Zh},
        {u"", u"", "en_GB", En},      {u"", u"", "de_DE", En},    {u"", u"", "C", En},
        {u"", u"en", "zh_CN", En},    {u"", u" zh ", "fr_FR", Zh}, {u"", u"fr", "zh_CN", Zh},
        {u"zh", u"en", "en_US", Zh},  {u"en", u"zh", "zh_CN", En}, {u"ZH", u"", "en_US", En},
        {u"chinese", u"", "en_US", En},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChooseLanguage(QString::fromUtf16(c.commandLine), QString::fromUtf16(c.setting),
                                 QLocale(QString::fromLatin1(c.locale))),
                  c.chosen)
            << c.locale << " " << QString::fromUtf16(c.commandLine).toStdString() << " "
            << QString::fromUtf16(c.setting).toStdString();
}

TEST(InterfaceLanguage, NamesGoBothWays)
{
    for (const InterfaceLanguage language : {Zh, En})
        EXPECT_EQ(LanguageNamed(LanguageName(language)), language);
    EXPECT_EQ(LanguageNamed(u"de"), std::nullopt);
    EXPECT_EQ(LocaleOf(Zh).language(), QLocale::Chinese);
    EXPECT_EQ(LocaleOf(En).language(), QLocale::English);
}

// TakeLanguageOption() edits the list it is given and returns the language name, or an empty
// string if there is none. When the option is repeated, all its uses are removed and the last one
// wins. Without a value it is still removed, and "--language" is not taken for it.
TEST(InterfaceLanguage, TheOptionLeavesTheOtherArguments)
{
    // Arguments are written joined by spaces.
    const struct {
        const char *arguments;
        const char *name;
        const char *left;
    } cases[] = {
        {"arkelo", "", "arkelo"},
        {"arkelo --lang en a.lkbx", "en", "arkelo a.lkbx"},
        {"arkelo a.lkbx --lang=zh", "zh", "arkelo a.lkbx"},
        {"lkbx --lang zh ls a.lkbx --lang en", "en", "lkbx ls a.lkbx"},
        {"lkbx ls --lang", "", "lkbx ls"},
        {"lkbx ls --language x", "", "lkbx ls --language x"},
    };
    // Both the input and the expected rest go through this, so the lists compare argument by
    // argument.
    const auto split = [](const char *joined) { return QString::fromLatin1(joined).split(u' ', Qt::SkipEmptyParts); };
    for (const auto &c : cases) {
        QStringList arguments = split(c.arguments);
        EXPECT_EQ(TakeLanguageOption(arguments), QString::fromLatin1(c.name)) << c.arguments;
        EXPECT_EQ(arguments, split(c.left)) << c.arguments;
    }
}

} // namespace
} // namespace arkelo
