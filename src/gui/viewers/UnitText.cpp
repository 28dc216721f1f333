/*
 * Sets up an empty top-level window with a fixed title.
 */
#include "UnitText.h"

namespace arkelo {

TFmText::TFmText(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FmText"));
    setWindowTitle(QStringLiteral("Arkelo"));
}

} // namespace arkelo
