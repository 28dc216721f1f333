/*
 * A top-level window that keeps a handle to the item it was given and shows that item's name as
 * its title, or the default title without one.
 */
#include "UnitPlayer.h"

namespace arkelo {

TFmPlayer::TFmPlayer(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FmPlayer"));
    setWindowTitle(QStringLiteral("Arkelo"));
    resize(640, 480);
}

void TFmPlayer::PlayNode(const NodeHandle &node, const QString &password)
{
    FPlayNode = node;
    Q_UNUSED(password);
    const ArchiveNode *playing = FPlayNode.get();
    setWindowTitle(playing ? playing->name() : QStringLiteral("Arkelo"));
}

void TFmPlayer::clearNode()
{
    PlayNode({}, {});
}

} // namespace arkelo
