/*
 * Packs the regions that the records point at into a gapless layout for the new file. One pass
 * collects every use of a region, the uses are sorted by old position, and a second pass places
 * each distinct region and writes its new position back through the member pointer.
 */
#include "RewritePlan.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace arkelo {

namespace {

// Where a record keeps the position of one of its regions.
struct RegionUse {
    RewriteRegion::Kind kind;
    int64_t from;
    int64_t length;
    int record;
    int64_t TFileInfo::*position;
};

} // namespace

RewritePlan PlanRewrite(std::vector<TFileInfo> records)
{
    std::vector<RegionUse> uses;
    std::vector<int> emptyContents;
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
        const TFileInfo &info = records[static_cast<size_t>(i)];
        if (!IsItemImageIndex(info.ImageIndex))
            continue;
        if (info.FileEncryptSize > 0)
            uses.push_back({RewriteRegion::Kind::Content, info.FilePostion, info.FileEncryptSize, i, &TFileInfo::FilePostion});
        else
            emptyContents.push_back(i);
        if (info.ThumbPostion != 0 || info.ThumbSize != 0 || info.ThumbEncryptSize != 0)
            uses.push_back({RewriteRegion::Kind::Picture, info.ThumbPostion, info.ThumbEncryptSize, i, &TFileInfo::ThumbPostion});
        if (info.VideoPhotoPostion > 0)
            uses.push_back({RewriteRegion::Kind::Picture, info.VideoPhotoPostion, info.VideoPhotoEncryptSize, i,
                            &TFileInfo::VideoPhotoPostion});
    }
    // The stable sort keeps uses with the same position in record order, so a shared region is
    // credited to its first record.
    std::stable_sort(uses.begin(), uses.end(), [](const RegionUse &a, const RegionUse &b) { return a.from < b.from; });

    RewritePlan plan;
    std::map<std::tuple<int64_t, int64_t, RewriteRegion::Kind>, int64_t> placed;  // a region's new position
    for (const RegionUse &use : uses) {
        // Position, length and kind together identify a region. With newSize at 1000, two uses of
        // a 160-byte region both get 1000, and the next region gets 1160.
        auto [at, isNew] = placed.try_emplace({use.from, use.length, use.kind}, plan.newSize);
        if (isNew) {
            plan.regions.push_back({use.kind, use.from, plan.newSize, use.length, use.record});
            plan.newSize += use.length;
            plan.regionBytes += use.length;
        }
        records[static_cast<size_t>(use.record)].*use.position = at->second;
    }
    // Done after the placing, when newSize is final, so empty contents point at the new file's
    // end.
    for (int record : emptyContents)
        records[static_cast<size_t>(record)].FilePostion = plan.newSize;
    plan.records = std::move(records);
    return plan;
}

} // namespace arkelo
