#include "UnitPlayer.h"

namespace arkelo {

TFmPlayer::TFmPlayer(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FmPlayer"));
    setWindowTitle(QStringLiteral("Arkelo"));
    resize(640, 480);
}

} // namespace arkelo
