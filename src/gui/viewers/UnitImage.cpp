#include "UnitImage.h"

namespace arkelo {

TFmImage::TFmImage(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FmImage"));
    setWindowTitle(QStringLiteral("Arkelo"));
    resize(800, 600);
}

void TFmImage::SetImage(ArchiveNode *node)
{
    FNode = node;
    setWindowTitle(node ? node->name() : QStringLiteral("Arkelo"));
}

} // namespace arkelo
