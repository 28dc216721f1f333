#pragma once

// The extension tests that decide an imported file's ItemKind, tried in the order video,
// photo, audio, text. Each test wants the extension (last dot to the end, dot included) to be
// exactly one of its list's entries, letters compared ignoring ASCII case: ".MP4" is video,
// ".MP", ".m" or a name ending in a dot is none of them. Stored archives keep whatever kind
// was recorded; only new imports use these tests.

#include "ArchiveFormat.h"

#include <QString>
#include <QStringList>

namespace arkelo {

// The extensions each kind is imported from, upper case without the dot ("MP4"); empty for
// the kinds no extension names. The encrypt dialog's file filters show the same lists.
const QStringList &ImportExtensions(ItemKind kind);

bool IsVideoFile(const QString &fileName);
bool IsPhotoFile(const QString &fileName);
bool IsAudioFile(const QString &fileName);
bool IsTextFile(const QString &fileName);

// Video, Photo, Audio, Text or Other: the first test that matches.
ItemKind ItemKindForFileName(const QString &fileName);

} // namespace arkelo
