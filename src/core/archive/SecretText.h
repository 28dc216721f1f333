#pragma once

// Copies of a password held as text (a dialog's field, a prompt's answer) are wiped once
// the keys are made from them.

#include <QString>

namespace arkelo {

// Overwrites `text`'s characters with zeros in place when no other QString shares them (its
// length stays). A shared buffer is left alone: its other owners still use it, and the last
// of them wipes it.
void WipeUnsharedString(QString &text);

} // namespace arkelo
