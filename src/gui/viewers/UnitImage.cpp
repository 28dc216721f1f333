#include "UnitImage.h"

namespace arkelo {

TFmImage::TFmImage(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FmImage"));
    setWindowTitle(QStringLiteral("Arkelo"));
    resize(800, 600);
}

void TFmImage::SetImage(const NodeHandle &node)
{
    FNode = node;
    const ArchiveNode *shown = FNode.get();
    setWindowTitle(shown ? shown->name() : QStringLiteral("Arkelo"));
}

void TFmImage::clearNode()
{
    SetImage({});
}

} // namespace arkelo
