#pragma once

// The text window: created at start and kept until exit, never shown (text items are shown
// in the main window's text panel).

#include <QWidget>

namespace arkelo {

class TFmText final : public QWidget {
    Q_OBJECT
public:
    explicit TFmText(QWidget *parent = nullptr);
};

} // namespace arkelo
