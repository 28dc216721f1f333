#pragma once

// The browser's own texts; the number formats it shares with `lkbx` are in ItemTexts.h.

#include "core/archive/ItemTexts.h"

#include <QString>

#include <cstdint>

namespace arkelo {

// The "类型" column: "文件夹", "视频文件", "照片文件", "音频文件", "文本文件", else "其它文件".
QString KindTypeText(int32_t imageIndex);

} // namespace arkelo
