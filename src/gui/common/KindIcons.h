#pragma once

// The kind icons: one picture per item kind (0 archive root, 1 folder, 2 video, 3 photo,
// 4 audio, 5 text, 6 other), drawn in code so that they stay sharp at every size and pixel
// density.

#include <QIcon>
#include <QPixmap>

namespace arkelo {

inline constexpr int KindIconCount = 7;

// The icon of `kind` (values outside 0..6 get the "other" icon) at `size` logical pixels,
// rendered for `devicePixelRatio`.
QPixmap KindPixmap(int kind, int size, qreal devicePixelRatio = 1.0);

// The same picture as an icon holding the 20, 32 and 64 pixel sizes at 1x and 2x.
QIcon KindIcon(int kind);

} // namespace arkelo
