#pragma once

// The file types of "加密文件": the five entries of the menus and the open dialog's filter,
// in the same order (all, video, photo, audio, text).

#include "gui/common/Dialogs.h"

#include <QStringList>

namespace arkelo {

// The menus' captions, "所有文件(&A)..." to "文本文件(&T)...".
QStringList EncryptFileTypeCaptions();

// The open dialog's filter entries in Qt's form: "所有文件 (*)", then "照片文件 (*.BMP *.bmp ...)"
// and the like. Every pattern of a kind is there in upper and in lower case, since the file
// systems here tell them apart.
QStringList EncryptFileFilters();

// The multi-select open dialog's request with the entry of `type` (0 to 4) chosen.
FileRequest EncryptFileRequest(int type);

} // namespace arkelo
