#pragma once

#include <QDialog>

namespace arkelo {

// The about box: the program's name, its version and an "Ok" button.
class TFmAbout final : public QDialog {
    Q_OBJECT
public:
    explicit TFmAbout(QWidget *parent = nullptr);
};

} // namespace arkelo
