#include "UnitNewFolder.h"

#include "core/archive/NameRules.h"

namespace arkelo {

TFmNewFolder::TFmNewFolder(QWidget *parent)
    : TNameDialog(QStringLiteral("新建文件夹"), QStringLiteral("新文件夹名:"), parent)
{
    setObjectName(QStringLiteral("FmNewFolder"));
}

void TFmNewFolder::BtnOkClick()
{
    if (!checkCharacters())
        return;
    if (CheckNewFolderName(name(), ListBox1) == NameCheck::Taken) {
        refuse(QStringLiteral("这个名字已经存在，请重新输入一个新文件夹名。"));
        return;
    }
    accept();
}

} // namespace arkelo
