#pragma once

// JPEG decoding at 1/2, 1/4 or 1/8 of the size through the DCT, which skips most of the work
// and memory of a full decode when only a smaller picture is wanted.

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace arkelo {

// The denominator (8, 4, 2, else 1) of the largest reduction that keeps a `size` JPEG at
// least `wanted` in both sides.
int JpegReductionFor(QSize size, QSize wanted);

// The JPEG decoded at 1/denominator of its size (sides rounded up) as RGB32; null when it
// does not decode at reduced scale (also a CMYK JPEG, which only the full decoder converts).
QImage DecodeJpegReduced(const QByteArray &bytes, int denominator);

} // namespace arkelo
