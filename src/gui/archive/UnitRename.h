#pragma once

#include "NameDialog.h"

namespace arkelo {

// TFmRename: asks for a node's new name; refuses a taken name and a changed extension.
class TFmRename final : public TNameDialog {
    Q_OBJECT
public:
    explicit TFmRename(QWidget *parent = nullptr);

    // The node's current name.
    QString FOldFileName;

protected:
    void BtnOkClick() override;
};

} // namespace arkelo
