/*
 * Turns text into escaped HTML; empty text stays empty, showing no tooltip.
 */
#include "PlainText.h"

#include <QTextDocument>

namespace arkelo {

QString PlainToolTip(const QString &text)
{
    return text.isEmpty() ? text : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
}

} // namespace arkelo
