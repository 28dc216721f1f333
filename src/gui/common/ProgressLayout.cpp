/*
 * Stacks the caller's widgets in a vertical layout, which makes them children of the dialog.
 */
#include "ProgressLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkelo {

void LayOutProgressDialog(QWidget *dialog, QProgressBar *bar, QLabel *state, QPushButton *cancel)
{
    auto *strip = new QHBoxLayout;
    strip->setContentsMargins(8, 8, 8, 8);
    strip->addStretch();
    strip->addWidget(cancel);
    auto *layout = new QVBoxLayout(dialog);
    // No bottom margin: the strip brings its own 8, and Cancel sits 16 + 8 from the right.
    layout->setContentsMargins(16, 16, 16, 0);
    layout->setSpacing(0);
    layout->addSpacing(4);
    layout->addWidget(bar);
    layout->addWidget(state, 1);
    layout->addLayout(strip);
}

} // namespace arkelo
