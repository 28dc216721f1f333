/*
 * Supplies the new-folder prompt's texts and turns the name rules' verdict on the typed name into
 * either a refusal message or acceptance.
 */
#include "UnitNewFolder.h"

#include "core/archive/NameRules.h"

namespace arkelo {

TFmNewFolder::TFmNewFolder(QWidget *parent)
    : TNameDialog(tr("新建文件夹"), tr("新文件夹名:"), parent)
{
    setObjectName(QStringLiteral("FmNewFolder"));
}

void TFmNewFolder::BtnOkClick()
{
    // Returning here leaves the dialog open without running the name rules.
    if (!checkCharacters())
        return;
    switch (CheckNewFolderName(name(), ListBox1)) {
    case NameCheck::Taken:
        refuse(tr("这个名字已经存在，请重新输入一个新文件夹名。"));
        return;
    case NameCheck::Empty:
    case NameCheck::DotName:
    case NameCheck::ControlCharacter:
        refuse(UnusableNameMessage(tr("新文件夹名")));
        return;
    default:
        accept();
    }
}

} // namespace arkelo
