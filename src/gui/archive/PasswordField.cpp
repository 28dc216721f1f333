#include "PasswordField.h"

#include "core/crypto/KeyRules.h"
#include "gui/common/Dialogs.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace arkelo {

QString PasswordLimitText()
{
    return QCoreApplication::translate("PasswordField", "（最多%1个字符）").arg(MaxPasswordLength);
}

QString PasswordTooLongText()
{
    return QCoreApplication::translate("PasswordField", "密码最多%1个字符，输入的密码过长，请重新输入。").arg(MaxPasswordLength);
}

void LimitPasswordField(QLineEdit *field)
{
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(static_cast<int>(MaxPasswordLength));
    // Queued: the field is still inserting when it rejects the rest.
    QObject::connect(field, &QLineEdit::inputRejected, field, [field] {
        if (field->text().size() < static_cast<int>(MaxPasswordLength))
            return;  // a key the field refused for another reason
        QMetaObject::invokeMethod(field, [field] {
            ShowWarning(field->window(), MsgCaption::Info, PasswordTooLongText());
            field->clear();
            field->setFocus();
        }, Qt::QueuedConnection);
    });
}

} // namespace arkelo
