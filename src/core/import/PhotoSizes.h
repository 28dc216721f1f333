#pragma once

// The size rules of imported pictures. Round goes to the nearest integer, halves to the even
// neighbour, and a side that would round to 0 becomes 1.

#include <QSize>

namespace arkelo {

inline constexpr int ThumbnailBox = 64;

// The stored size of a W x H photo under a maximum of maxW x maxH (0 in either = keep).
QSize FitPhotoSize(int w, int h, int maxW, int maxH);

// The thumbnail size of a W x H picture: within 64 x 64, the aspect kept.
QSize FitThumbnailSize(int w, int h);

} // namespace arkelo
