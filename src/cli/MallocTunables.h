#pragma once

// glibc's run-time settings (GLIBC_TUNABLES) for a program that decodes pictures and media.
// Their buffers run to tens of megabytes, each fresh from the system, and faulting them in a
// 4 KiB page at a time costs as much as the decoding itself where page faults are dear (a
// virtual machine traps every one); huge pages cut thousands of faults a photo to a few
// hundred. The setting only asks: with the system's transparent huge pages off, nothing
// changes.

#include <QByteArray>

namespace arkelo::cli {

// `current` (the caller's GLIBC_TUNABLES, possibly empty) with malloc's huge-page advice
// added; a setting of it the caller made stays as it is.
QByteArray WithHugePageMalloc(const QByteArray &current);

} // namespace arkelo::cli
