#pragma once

// The media pack: our shared library over FFmpeg (and, for the player, SDL2 and SoundTouch),
// loaded at run time from the folder LibAV beside the program. Nothing outside the pack
// includes an FFmpeg header; the program reaches the pack only through the objects of this
// folder. Loading is process-wide, done once, and safe from any thread.

#include <QString>

namespace arkelo {

// The folder LibAV beside the running executable.
QString MediaPackFolder();

// True once LoadMediaPack succeeded in this process.
bool MediaPackLoaded();

// Loads the pack from `folder` unless it is loaded already. False when the folder, the
// library or one of the libraries it needs is missing, or the library is not a pack this
// program can speak to; `reason` (optional) then says which, for logs and the command line.
bool LoadMediaPack(const QString &folder, QString *reason = nullptr);

} // namespace arkelo
