#pragma once

// The player window. It lives from start to exit and only hides when closed; playback
// arrives with the player's own work.

#include "core/archive/ArchiveTree.h"

#include <QWidget>

namespace arkelo {

class TFmPlayer final : public QWidget {
    Q_OBJECT
public:
    explicit TFmPlayer(QWidget *parent = nullptr);

    // Plays the video or audio item `node` with the archive's password.
    void PlayNode(ArchiveNode *node, const QString &password);
    ArchiveNode *node() const { return FPlayNode; }

private:
    ArchiveNode *FPlayNode = nullptr;
};

} // namespace arkelo
