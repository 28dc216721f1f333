#pragma once

// The extension tests that decide an imported file's ItemKind, tried in the order video,
// photo, audio, text. The video, photo and audio tests look for the upper-cased extension
// (last dot to the end, dot included) as a substring of their list text, so a prefix of a
// listed extension matches too (".MP" is video, ".JP" photo) and a name ending in a dot is
// video; a name without a dot never matches. The text test is an exact ".TXT".

#include "ArchiveFormat.h"

#include <QString>

namespace arkelo {

bool IsVideoFile(const QString &fileName);
bool IsPhotoFile(const QString &fileName);
bool IsAudioFile(const QString &fileName);
bool IsTextFile(const QString &fileName);

// Video, Photo, Audio, Text or Other: the first test that matches.
ItemKind ItemKindForFileName(const QString &fileName);

} // namespace arkelo
