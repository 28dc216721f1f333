#pragma once

// The player window. It lives from start to exit and only hides when closed; playback
// arrives with the player's own work.

#include "gui/browser/NodeHandle.h"

#include <QWidget>

namespace arkelo {

class TFmPlayer final : public QWidget {
    Q_OBJECT
public:
    explicit TFmPlayer(QWidget *parent = nullptr);

    // Plays the video or audio item `node` with the archive's password.
    void PlayNode(const NodeHandle &node, const QString &password);
    // The playing item's node; nullptr once the archive closed.
    ArchiveNode *node() const { return FPlayNode.get(); }
    // Lets go of the node when its archive closes.
    void clearNode();

private:
    NodeHandle FPlayNode;
};

} // namespace arkelo
