/*
 * Lays out a form with one name field and gives derived dialogs the character checks and refusals
 * they need for their own BtnOkClick. Key presses pass through eventFilter before the field sees
 * them, while checkCharacters tests the complete text, however it got there. Both show the same
 * message and leave the dialog open. Comparing against the taken names is left to the derived
 * class.
 */
#include "NameDialog.h"

#include "core/archive/ArchiveFormat.h"
#include "core/archive/NameRules.h"
#include "gui/common/Dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace arkelo {

TNameDialog::TNameDialog(const QString &caption, const QString &label, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(caption);
    m_label = new QLabel(label, this);
    LEditName = new QLineEdit(this);
    LEditName->setObjectName(QStringLiteral("LEditName"));
    LEditName->setMaxLength(MaxNodeNameLength);
    LEditName->setMinimumWidth(297);
    // Makes this dialog see the field's events first; without it eventFilter would not be called
    // for typed keys.
    LEditName->installEventFilter(this);
    m_label->setBuddy(LEditName);

    BtnOk = new QPushButton(tr("确定"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    BtnOk->setDefault(true);
    BtnOk->setAutoDefault(true);
    BtnCancel = new QPushButton(tr("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    // Return therefore means OK even while the focus is on the cancel button.
    BtnCancel->setAutoDefault(false);
    for (QPushButton *button : {BtnOk, BtnCancel})
        button->setMinimumSize(75, 25);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch();
    buttons->addWidget(BtnOk);
    buttons->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_label);
    layout->addWidget(LEditName);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumSize(318, 116);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The call is virtual and happens at click time, when the derived object is complete, so it
    // reaches the derived class's override.
    connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TNameDialog::name() const
{
    return LEditName->text();
}

// Selects the text so that the first key typed replaces the proposed name.
void TNameDialog::setName(const QString &name)
{
    LEditName->setText(name);
    LEditName->selectAll();
}

QString TNameDialog::UnusableNameMessage(const QString &what)
{
    return tr("文件名不能为空，不能是“.”或“..”，也不能包含控制字符，请重新输入一个%1。").arg(what);
}

// Built from ForbiddenNameCharsListed, one entry per character with a space between, so the
// message follows any change to that list.
QString TNameDialog::forbiddenCharsMessage()
{
    QStringList characters;
    for (char16_t c : ForbiddenNameCharsListed)
        characters << QString(QChar(c));
    return tr("文件名不能包含下列任何字符：\r\n") + characters.join(u' ');
}

// The message comes first, so the focus is on the field when the user returns to it.
void TNameDialog::refuse(const QString &message)
{
    ShowWarning(this, MsgCaption::Hint, message);
    LEditName->setFocus();
    LEditName->selectAll();
}

bool TNameDialog::checkCharacters()
{
    if (!ContainsForbiddenNameChar(LEditName->text()))
        return true;
    refuse(forbiddenCharsMessage());
    return false;
}

bool TNameDialog::eventFilter(QObject *watched, QEvent *event)
{
    // LEditNameKeyPress: a typed forbidden character is dropped with the message.
    if (watched == LEditName && event->type() == QEvent::KeyPress) {
        // Keys such as the arrows carry no text, so the loop is skipped and they reach the field.
        // A single event can carry several characters, hence the loop.
        const QString typed = static_cast<QKeyEvent *>(event)->text();
        for (QChar c : typed) {
            if (IsForbiddenNameChar(c)) {
                ShowWarning(this, MsgCaption::Hint, forbiddenCharsMessage());
                // True consumes the key press: the field inserts nothing, and its text and
                // selection stay as they were.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace arkelo
