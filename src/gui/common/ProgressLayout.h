#pragma once

// The look every job dialog shares: the bar on top, a line of state under it taking the
// room, Cancel at the bottom right.

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace arkelo {

void LayOutProgressDialog(QWidget *dialog, QProgressBar *bar, QLabel *state, QPushButton *cancel);

} // namespace arkelo
