/*
 * Zeroes a string's characters through SecureWipe if its buffer is unshared.
 */
#include "SecretText.h"

#include "core/crypto/SecureWipe.h"

namespace arkelo {

void WipeUnsharedString(QString &text)
{
    // Tested first because data() on a shared string would detach and yield a fresh copy.
    if (text.isDetached())
        SecureWipe(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
}

} // namespace arkelo
