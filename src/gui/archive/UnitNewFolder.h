#pragma once

#include "NameDialog.h"

namespace arkelo {

// TFmNewFolder: asks for a new folder's name; refuses a name its folder already holds.
class TFmNewFolder final : public TNameDialog {
    Q_OBJECT
public:
    explicit TFmNewFolder(QWidget *parent = nullptr);

protected:
    void BtnOkClick() override;
};

} // namespace arkelo
