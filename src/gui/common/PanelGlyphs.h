#pragma once

// The pictures of the preview panels', the photo viewer's and the player's buttons, drawn in code like the kind icons.

#include <QIcon>

namespace arkelo {

enum class Glyph { Previous, Next, RotateLeft, RotateRight, Copy, Play, PlayLarge, ActualSize, FitToWindow, ZoomIn, ZoomOut, Decrypt,
                   Pause, Stop, SoundOn, SoundOff };

QIcon GlyphIcon(Glyph glyph);

} // namespace arkelo
