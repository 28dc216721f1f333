/*
 * Zeroes memory through explicit_bzero, a store the optimiser must keep.
 */
#include "SecureWipe.h"

#include <string.h>

namespace arkelo {

void SecureWipe(void *data, size_t length)
{
    ::explicit_bzero(data, length);
}

} // namespace arkelo
