#include "SafeName.h"

#include "core/archive/NameRules.h"

namespace arkelo {
namespace {

// Bytes a name may take in a directory entry on the file systems we meet.
constexpr qsizetype MaxNameBytes = 255;

bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    if (c == u':')
        return true;
#endif
    return c == u'/' || c == u'\\';
}

qsizetype utf8Length(QStringView text)
{
    return text.toUtf8().size();
}

// The longest prefix of `text` (not splitting a surrogate pair) of at most `bytes` bytes.
QString prefixWithin(const QString &text, qsizetype bytes)
{
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype width = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const qsizetype cost = utf8Length(QStringView(text).mid(i, width));
        if (used + cost > bytes)
            break;
        used += cost;
        i += width;
    }
    return text.left(i);
}

} // namespace

QString SafeDiskName(const QString &name)
{
    QString safe = name;
    for (QChar &c : safe)
        if (isSeparator(c) || c.unicode() < 0x20)
            c = u'_';
    if (safe.isEmpty() || safe == u"." || safe == u"..")
        safe.prepend(u'_');
    if (utf8Length(safe) > MaxNameBytes) {
        const QString extension = NameExtension(safe);
        const qsizetype extensionBytes = utf8Length(extension);
        if (!extension.isEmpty() && extensionBytes < MaxNameBytes / 2)
            safe = prefixWithin(safe.left(safe.size() - extension.size()), MaxNameBytes - extensionBytes) + extension;
        else
            safe = prefixWithin(safe, MaxNameBytes);
    }
    return safe;
}

} // namespace arkelo
