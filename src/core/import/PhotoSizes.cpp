#include "PhotoSizes.h"

#include <algorithm>
#include <cmath>

namespace arkelo {

namespace {

// The ratio is taken before the multiplication, so that every caller rounds the same double.
int ScaledSide(int side, int over, int target)
{
    const double ratio = double(side) / double(over);
    return std::max(1, static_cast<int>(std::nearbyint(ratio * target)));
}

} // namespace

QSize FitPhotoSize(int w, int h, int maxW, int maxH)
{
    if (maxW == 0 || maxH == 0 || (w <= maxW && h <= maxH))
        return {w, h};
    if (double(maxW) / double(maxH) >= double(w) / double(h))
        return {ScaledSide(w, h, maxH), maxH};
    return {maxW, ScaledSide(h, w, maxW)};
}

QSize FitThumbnailSize(int w, int h)
{
    if (w <= ThumbnailBox && h <= ThumbnailBox)
        return {w, h};
    if (w > h)
        return {ThumbnailBox, ScaledSide(h, w, ThumbnailBox)};
    return {ScaledSide(w, h, ThumbnailBox), ThumbnailBox};
}

} // namespace arkelo
