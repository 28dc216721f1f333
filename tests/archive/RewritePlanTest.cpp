// Where a rewrite puts each live region: one after another from the payload area on, in the
// old file's order, shared regions once, and what no record points at left behind.

#include "core/archive/RewritePlan.h"
#include "core/crypto/AES.h"

#include <gtest/gtest.h>

namespace arkelo {
namespace {

// Positions in the cases are offsets from here, so D + 48 is 48 bytes into the payload area.
constexpr int64_t D = DataStartPosition;

// Stored sizes follow from the plain ones, so a case gives only positions and plain sizes. Content
// is padded to 16-byte blocks (10 becomes 16), and a picture takes 8 bytes more than its padded
// size (20 becomes 40, 1 becomes 24). A thumb of 0 and a preview of -1 mean that the item has
// none.
TFileInfo item(int64_t content, int64_t size, int64_t thumb = 0, int32_t thumbSize = 0, int64_t preview = -1, int32_t previewSize = -1)
{
    TFileInfo info = NewItemRecord(ItemKind::Photo);
    info.FilePostion = content;
    info.FileSize = size;
    info.FileEncryptSize = ContentRegionSize(size);
    info.ThumbPostion = thumb;
    info.ThumbSize = thumbSize;
    info.ThumbEncryptSize = thumb ? static_cast<int32_t>(SizedBlobSize(thumbSize)) : 0;
    info.VideoPhotoPostion = preview;
    info.VideoPhotoSize = previewSize;
    info.VideoPhotoEncryptSize = preview > 0 ? static_cast<int32_t>(SizedBlobSize(previewSize)) : -1;
    return info;
}

TEST(RewritePlanTest, RegionsCloseUpInTheOldOrder)
{
    struct Case {
        const char *name;
        std::vector<TFileInfo> records;
        // Per record: the new content, thumbnail and preview positions.
        std::vector<std::array<int64_t, 3>> positions;
        int64_t newSize;
        size_t regions;
    };
    // In the pictures case the content takes 16 bytes at D, the thumbnail 40 at D + 16 and the
    // preview 24 at D + 56, which makes the new size D + 80. Absent regions keep their 0 or -1,
    // and the root keeps -1 in each place. An empty content gets a position but adds neither a
    // region nor any length.
    const Case cases[] = {
        {"gap before and between", {NewRootRecord(), item(D + 100, 32), item(D + 500, 16)},
         {{-1, -1, -1}, {D, 0, -1}, {D + 32, 0, -1}}, D + 48, 2},
        {"later record lies first", {NewRootRecord(), item(D + 500, 16), item(D + 100, 32)},
         {{-1, -1, -1}, {D + 32, 0, -1}, {D, 0, -1}}, D + 48, 2},
        {"pictures after their content", {NewRootRecord(), item(D + 64, 10, D + 1000, 20, D + 2000, 1)},
         {{-1, -1, -1}, {D, D + 16, D + 16 + 40}}, D + 16 + 40 + 24, 3},
        {"a shared region is kept once", {NewRootRecord(), item(D + 64, 16), item(D + 64, 16)},
         {{-1, -1, -1}, {D, 0, -1}, {D, 0, -1}}, D + 16, 1},
        {"an empty content goes where the next region would", {NewRootRecord(), item(D + 999, 0), item(D + 48, 16)},
         {{-1, -1, -1}, {D + 16, 0, -1}, {D, 0, -1}}, D + 16, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RewritePlan plan = PlanRewrite(c.records);
        ASSERT_EQ(plan.records.size(), c.records.size());
        for (size_t i = 0; i < c.records.size(); ++i) {
            EXPECT_EQ(plan.records[i].FilePostion, c.positions[i][0]) << "record " << i;
            EXPECT_EQ(plan.records[i].ThumbPostion, c.positions[i][1]) << "record " << i;
            EXPECT_EQ(plan.records[i].VideoPhotoPostion, c.positions[i][2]) << "record " << i;
        }
        EXPECT_EQ(plan.newSize, c.newSize);
        EXPECT_EQ(plan.regionBytes, c.newSize - D);
        EXPECT_EQ(plan.regions.size(), c.regions);
        // Sorted by old position and packed without gaps: with from never falling and each to
        // starting where the previous region ends, no region is placed beyond its old position.
        for (size_t i = 1; i < plan.regions.size(); ++i) {
            EXPECT_LE(plan.regions[i - 1].from, plan.regions[i].from);
            EXPECT_EQ(plan.regions[i].to, plan.regions[i - 1].to + plan.regions[i - 1].length);
        }
    }
}

} // namespace
} // namespace arkelo
