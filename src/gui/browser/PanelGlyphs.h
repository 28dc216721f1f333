#pragma once

// The pictures of the preview panels' and the photo viewer's buttons, drawn in code like the kind icons.

#include <QIcon>

namespace arkelo {

enum class Glyph { Previous, Next, RotateLeft, RotateRight, Copy, Play, PlayLarge, ActualSize, FitToWindow, ZoomIn, ZoomOut, Decrypt };

QIcon GlyphIcon(Glyph glyph);

} // namespace arkelo
