/*
 * Builds the about dialog in its constructor: an icon beside a column of texts, with the button in
 * a row of its own below. The button accepts the dialog.
 */
#include "UnitAbout.h"

#include "gui/common/KindIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkelo {

TFmAbout::TFmAbout(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FmAbout"));
    setWindowTitle(tr("关于"));

    auto *icon = new QLabel(this);
    icon->setPixmap(KindPixmap(0, 64, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);

    auto *name = new QLabel(QStringLiteral("Arkelo"), this);
    QFont bold = name->font();
    bold.setBold(true);
    // Scales the default font instead of fixing a size: 10 points become 16.
    bold.setPointSizeF(bold.pointSizeF() * 1.6);
    name->setFont(bold);
    // QStringLiteral needs a literal, so the ARKELO_VERSION macro must expand to a quoted string.
    auto *version = new QLabel(tr("版本 %1").arg(QStringLiteral(ARKELO_VERSION)), this);
    version->setObjectName(QStringLiteral("LabelVersion"));
    auto *blurb = new QLabel(tr("把照片、视频、音频、文本和其它文件加密保存在一个加密档案里。"), this);
    blurb->setWordWrap(true);

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addSpacing(8);
    texts->addWidget(blurb);
    texts->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(12);
    // The stretch factor gives the texts the width the icon leaves.
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Only the width is fixed; the height can follow the wrapped text.
    setFixedWidth(360);
}

} // namespace arkelo
