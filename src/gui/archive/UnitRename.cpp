#include "UnitRename.h"

#include "core/archive/NameRules.h"

namespace arkelo {

TFmRename::TFmRename(QWidget *parent)
    : TNameDialog(QStringLiteral("重命名"), QStringLiteral("新文件名:"), parent)
{
    setObjectName(QStringLiteral("FmRename"));
}

void TFmRename::BtnOkClick()
{
    if (!checkCharacters())
        return;
    switch (CheckRename(FOldFileName, name(), ListBox1)) {
    case NameCheck::Taken:
        refuse(QStringLiteral("这个名字已经存在，请重新输入一个新文件名。"));
        return;
    case NameCheck::ExtensionChanged:
        refuse(QStringLiteral("重命名不能改变扩展名，请重新输入一个新文件名。"));
        return;
    case NameCheck::Empty:
    case NameCheck::DotName:
    case NameCheck::ControlCharacter:
        refuse(UnusableNameMessage(QStringLiteral("新文件名")));
        return;
    default:
        accept();
    }
}

} // namespace arkelo
