#pragma once

// The texts of the item list and the status bar: sizes, picture sizes, play lengths and
// kind names, exactly as the browser shows them.

#include <QString>

#include <cstdint>

namespace arkelo {

// Bytes as whole kilobytes rounded up, thousands grouped with the locale's separator:
// 0 -> "0 KB", 1 -> "1 KB", 1025 -> "2 KB", 1048576 -> "1,024 KB". Negative counts as 0.
QString SizeText(int64_t bytes);

// "%d * %d".
QString PictureSizeText(int32_t width, int32_t height);

// Microseconds as "hh:mm:ss", hours not limited to two digits; -1 (unknown) and any other
// negative value give "00:00:00".
QString FormatPlayTime(int64_t microseconds);

// The "类型" column: "文件夹", "视频文件", "照片文件", "音频文件", "文本文件", else "其它文件".
QString KindTypeText(int32_t imageIndex);

} // namespace arkelo
