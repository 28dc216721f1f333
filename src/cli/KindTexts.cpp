#include "KindTexts.h"

namespace arkelo::cli {

QString KindText(int imageIndex)
{
    switch (imageIndex) {
    case 0: return QStringLiteral("Archive");
    case 1: return QStringLiteral("Folder");
    case 2: return QStringLiteral("Video file");
    case 3: return QStringLiteral("Photo file");
    case 4: return QStringLiteral("Audio file");
    case 5: return QStringLiteral("Text file");
    default: return QStringLiteral("Other file");
    }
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
