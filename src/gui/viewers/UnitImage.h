#pragma once

// The photo viewer window. It lives from start to exit and only hides when closed; the
// viewing itself arrives with the viewer's own work.

#include "core/archive/ArchiveTree.h"

#include <QWidget>

namespace arkelo {

class TFmImage final : public QWidget {
    Q_OBJECT
public:
    explicit TFmImage(QWidget *parent = nullptr);

    // Shows the photo of `node` (a tree node of the main window).
    void SetImage(ArchiveNode *node);
    ArchiveNode *node() const { return FNode; }

private:
    ArchiveNode *FNode = nullptr;
};

} // namespace arkelo
