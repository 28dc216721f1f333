#pragma once

// The texts of the item list, shared by `ls` and `info`:
//   size text:          ceil(bytes / 1024) with thousands separators, then " KB" ("1,024 KB")
//   picture size text:  "%d * %d" of width and height ("640 * 480", "-1 * -1" when unknown)
//   play length text:   FormatPlayTime of the duration in microseconds ("00:01:05")

#include <QString>

#include <cstdint>

namespace arkelo::cli {

// `separator` is the locale's thousands separator; the default is the system locale's.
QString SizeText(int64_t bytes);
QString SizeText(int64_t bytes, QChar separator);
// A number with the locale's thousands separators ("13,600,272").
QString GroupedNumber(int64_t number);
QString GroupedNumber(int64_t number, QChar separator);
QString PictureSizeText(int32_t width, int32_t height);

// Whole seconds (truncated) as hours:minutes:seconds, each at least two digits; hours are not
// limited. A duration of -1 (unknown) gives "00:00:00".
QString FormatPlayTime(int64_t microseconds);

// English names of the item kinds, as the item list's type column has them.
QString KindText(int imageIndex);
// Short lower-case kind names for scripts: root, folder, video, photo, audio, text, other.
QString KindName(int imageIndex);

} // namespace arkelo::cli
