/*
 * Supplies the rename prompt's texts and judges the typed name against FOldFileName and ListBox1
 * before accepting or refusing it.
 */
#include "UnitRename.h"

#include "core/archive/NameRules.h"

namespace arkelo {

TFmRename::TFmRename(QWidget *parent)
    : TNameDialog(tr("重命名"), tr("新文件名:"), parent)
{
    setObjectName(QStringLiteral("FmRename"));
}

void TFmRename::BtnOkClick()
{
    if (!checkCharacters())
        return;
    // FOldFileName has to be filled in before OK is clicked, since the check takes it as the name
    // being replaced.
    switch (CheckRename(FOldFileName, name(), ListBox1)) {
    case NameCheck::Taken:
        refuse(tr("这个名字已经存在，请重新输入一个新文件名。"));
        return;
    case NameCheck::ExtensionChanged:
        refuse(tr("重命名不能改变扩展名，请重新输入一个新文件名。"));
        return;
    case NameCheck::Empty:
    case NameCheck::DotName:
    case NameCheck::ControlCharacter:
        refuse(UnusableNameMessage(tr("新文件名")));
        return;
    default:
        accept();
    }
}

} // namespace arkelo
