#pragma once

// The password fields of the archive dialogs. The keys take at most 16 characters of a
// password, so a field holds no more, and whatever is typed or pasted past that is refused
// with a message and the field emptied: a password is never cut short without a word,
// which would make an archive open with a password the user never chose.

#include <QString>

class QLineEdit;

namespace arkelo {

// The limit as the dialogs state it beside their fields.
QString PasswordLimitText();
// The refusal of a password past the limit.
QString PasswordTooLongText();

// Makes `field` a password field that refuses more than the limit as above.
void LimitPasswordField(QLineEdit *field);

} // namespace arkelo
