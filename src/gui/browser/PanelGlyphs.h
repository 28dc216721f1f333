#pragma once

// The pictures of the preview panels' buttons, drawn in code like the kind icons.

#include <QIcon>

namespace arkelo {

enum class Glyph { Previous, Next, RotateLeft, RotateRight, Copy, Play, PlayLarge };

QIcon GlyphIcon(Glyph glyph);

} // namespace arkelo
