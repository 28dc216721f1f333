/*
 * Maps an item's image index to its kind name in three forms: English, translated, and a short
 * word for scripts. The English and translated forms share one table of source texts, so they
 * cannot drift apart.
 */
#include "KindTexts.h"

#include <QCoreApplication>

namespace arkelo::cli {

namespace {
const char *kindSource(int imageIndex)
{
    // QT_TRANSLATE_NOOP only marks a literal for the translation tools and returns it unchanged,
    // so the lookup can wait until the language is known.
    switch (imageIndex) {
    case 0: return QT_TRANSLATE_NOOP("KindTexts", "Archive");
    case 1: return QT_TRANSLATE_NOOP("KindTexts", "Folder");
    case 2: return QT_TRANSLATE_NOOP("KindTexts", "Video file");
    case 3: return QT_TRANSLATE_NOOP("KindTexts", "Photo file");
    case 4: return QT_TRANSLATE_NOOP("KindTexts", "Audio file");
    case 5: return QT_TRANSLATE_NOOP("KindTexts", "Text file");
    default: return QT_TRANSLATE_NOOP("KindTexts", "Other file");
    }
}
} // namespace

QString KindText(int imageIndex)
{
    return QLatin1String(kindSource(imageIndex));
}

QString ShownKindText(int imageIndex)
{
    // The context must equal the one in the marks above, or the lookup falls back to English.
    return QCoreApplication::translate("KindTexts", kindSource(imageIndex));
}

QString KindName(int imageIndex)
{
    switch (imageIndex) {
    case 0: return QStringLiteral("root");
    case 1: return QStringLiteral("folder");
    case 2: return QStringLiteral("video");
    case 3: return QStringLiteral("photo");
    case 4: return QStringLiteral("audio");
    case 5: return QStringLiteral("text");
    default: return QStringLiteral("other");
    }
}

} // namespace arkelo::cli
