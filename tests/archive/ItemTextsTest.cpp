/*
 * Checks the texts shown for an item's size, picture dimensions and play length, each as a table
 * of inputs against exact strings.
 */
#include "core/archive/ItemTexts.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

TEST(ItemTexts, SizeTextRoundsKilobytesUpAndGroupsThousands)
{
    // A part of a kilobyte counts as a whole one, so 1025 bytes give 2 KB, while a negative size
    // is shown as zero.
    const struct {
        int64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0 KB"},           {1, "1 KB"},           {1024, "1 KB"},
        {1025, "2 KB"},        {1048576, "1,024 KB"}, {1073741824, "1,048,576 KB"},
        {-1, "0 KB"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SizeText(c.bytes, u','), QLatin1String(c.text)) << c.bytes;
    EXPECT_EQ(SizeText(1048576, u'.'), QLatin1String("1.024 KB"));
}

TEST(ItemTexts, PictureSizeAndPlayLength)
{
    // No value is treated as unknown here: -1 is printed as it stands.
    EXPECT_EQ(PictureSizeText(640, 480), QLatin1String("640 * 480"));
    EXPECT_EQ(PictureSizeText(-1, -1), QLatin1String("-1 * -1"));

    // Fractions of a second are dropped, not rounded, so 65,999,999 still gives 65 seconds. Hours
    // are not limited to two digits.
    const struct {
        int64_t microseconds;
        const char *text;
    } cases[] = {
        {65'000'000, "00:01:05"}, {65'999'999, "00:01:05"},    {999'999, "00:00:00"},
        {-1, "00:00:00"},         {0, "00:00:00"},             {3'600'000'000, "01:00:00"},
        {360'000'000'000 + 59'000'000, "100:00:59"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatPlayTime(c.microseconds), QLatin1String(c.text)) << c.microseconds;
}

TEST(ItemTexts, GroupedNumberKeepsTheSign)
{
    EXPECT_EQ(GroupedNumber(13600272, u','), QLatin1String("13,600,272"));
    EXPECT_EQ(GroupedNumber(-1234, u','), QLatin1String("-1,234"));
    EXPECT_EQ(GroupedNumber(999, u','), QLatin1String("999"));
}

} // namespace
} // namespace arkelo
