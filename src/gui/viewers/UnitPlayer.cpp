#include "UnitPlayer.h"

namespace arkelo {

TFmPlayer::TFmPlayer(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FmPlayer"));
    setWindowTitle(QStringLiteral("Arkelo"));
    resize(640, 480);
}

void TFmPlayer::PlayNode(ArchiveNode *node, const QString &password)
{
    FPlayNode = node;
    Q_UNUSED(password);
    setWindowTitle(node ? node->name() : QStringLiteral("Arkelo"));
}

} // namespace arkelo
