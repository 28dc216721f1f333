#pragma once

// How the item list writes a record's facts, shared by the window program and `lkbx`:
//   size:          ceil(bytes / 1024) with thousands grouped, then " KB" ("1,024 KB")
//   picture size:  "%d * %d" ("640 * 480", "-1 * -1" when unknown)
//   play length:   whole seconds as hours:minutes:seconds ("00:01:05")

#include <QString>

#include <cstdint>

namespace arkelo {

// The default locale's thousands separator (',' when it has none of one character).
QChar GroupSeparator();

// A number with thousands grouped ("13,600,272", "-1,234").
QString GroupedNumber(int64_t number, QChar separator = GroupSeparator());

// Whole kilobytes rounded up: 0 -> "0 KB", 1 -> "1 KB", 1025 -> "2 KB". Negative counts as 0.
QString SizeText(int64_t bytes, QChar separator = GroupSeparator());

QString PictureSizeText(int32_t width, int32_t height);

// Microseconds, truncated to whole seconds, as "hh:mm:ss" with hours not limited to two
// digits; -1 (unknown) and any other negative value give "00:00:00".
QString FormatPlayTime(int64_t microseconds);

} // namespace arkelo
