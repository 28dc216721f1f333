#pragma once

// The photo viewer window. It lives from start to exit and only hides when closed; the
// viewing itself arrives with the viewer's own work.

#include <QWidget>

namespace arkelo {

class TFmImage final : public QWidget {
    Q_OBJECT
public:
    explicit TFmImage(QWidget *parent = nullptr);
};

} // namespace arkelo
