#include "core/import/PhotoSizes.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

TEST(PhotoSizes, PhotoFitsTheMaximumWithItsAspect)
{
    const struct {
        int w, h, maxW, maxH;
        QSize fitted;
    } cases[] = {
        {4000, 3000, 1920, 1080, {1440, 1080}},  // wider box than picture: the height decides
        {3000, 4000, 1920, 1080, {810, 1080}},
        {4000, 1000, 800, 600, {800, 200}},      // narrower box: the width decides
        {1920, 1080, 1920, 1080, {1920, 1080}},  // exactly at the maximum
        {1920, 1081, 1920, 1080, {1918, 1080}},
        {800, 600, 1920, 1080, {800, 600}},
        {4000, 3000, 0, 1080, {4000, 3000}},     // a 0 in either side keeps the size
        {4000, 3000, 1920, 0, {4000, 3000}},
        {256, 5, 128, 128, {128, 2}},            // 2.5 rounds to the even 2
        {256, 7, 128, 128, {128, 4}},            // 3.5 rounds to the even 4
        {100000, 1, 100, 100, {100, 1}},         // 0.001 would round to 0
        {1, 100000, 100, 100, {1, 100}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitPhotoSize(c.w, c.h, c.maxW, c.maxH), c.fitted) << c.w << "x" << c.h << " at " << c.maxW << "x" << c.maxH;
}

TEST(PhotoSizes, ThumbnailFitsSixtyFourWithItsAspect)
{
    const struct {
        int w, h;
        QSize fitted;
    } cases[] = {
        {100, 50, {64, 32}},
        {50, 100, {32, 64}},
        {100, 100, {64, 64}},
        {64, 40, {64, 40}},     // already within the box
        {64, 64, {64, 64}},
        {65, 64, {64, 63}},
        {10000, 1, {64, 1}},    // 0.0064 would round to 0
        {1, 10000, {1, 64}},
        {128, 5, {64, 2}},      // 2.5 rounds to the even 2
        {128, 3, {64, 2}},      // 1.5 rounds to the even 2
        {4000, 3000, {64, 48}},
        {1440, 1080, {64, 48}},
        {810, 1080, {48, 64}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FitThumbnailSize(c.w, c.h), c.fitted) << c.w << "x" << c.h;
}

} // namespace
} // namespace arkelo
