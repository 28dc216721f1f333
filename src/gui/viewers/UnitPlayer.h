#pragma once

// The player window. It lives from start to exit and only hides when closed; playback
// arrives with the player's own work.

#include <QWidget>

namespace arkelo {

class TFmPlayer final : public QWidget {
    Q_OBJECT
public:
    explicit TFmPlayer(QWidget *parent = nullptr);
};

} // namespace arkelo
