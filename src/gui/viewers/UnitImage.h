#pragma once

// The photo viewer window. It lives from start to exit and only hides when closed; the
// viewing itself arrives with the viewer's own work.

#include "gui/browser/NodeHandle.h"

#include <QWidget>

namespace arkelo {

class TFmImage final : public QWidget {
    Q_OBJECT
public:
    explicit TFmImage(QWidget *parent = nullptr);

    // Shows the photo of `node` (a tree node of the main window).
    void SetImage(const NodeHandle &node);
    // The shown photo's node; nullptr once the archive closed.
    ArchiveNode *node() const { return FNode.get(); }
    // Lets go of the node when its archive closes.
    void clearNode();

private:
    NodeHandle FNode;
};

} // namespace arkelo
