/*
 * Finds unreferenced payload bytes by collecting up to three regions per item, cutting them to the
 * payload area, sorting them by start and sweeping once over the result to count what they cover.
 */
#include "UnusedSpace.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace arkelo {

int64_t UnusedBytes(const ArchiveTree &tree, int64_t fileSize)
{
    if (fileSize <= DataStartPosition)
        return 0;
    // [begin, end) of every region, cut to the payload area.
    std::vector<std::pair<int64_t, int64_t>> regions;
    regions.reserve(static_cast<size_t>(tree.nodeCount()) * 3);
    const auto add = [&](int64_t position, int64_t size) {
        if (position < 0 || size <= 0 || position >= fileSize)
            return;
        const int64_t begin = std::max(position, DataStartPosition);
        // Testing against the bytes left avoids overflow in position + size when a record holds a
        // huge size.
        const int64_t end = size > fileSize - position ? fileSize : position + size;
        if (begin < end)
            regions.emplace_back(begin, end);
    };
    for (const ArchiveNode *node : tree.preOrder()) {
        if (!node->isItem())
            continue;
        const TFileInfo &info = node->info();
        add(info.FilePostion, info.FileEncryptSize);
        add(info.ThumbPostion, info.ThumbEncryptSize);
        add(info.VideoPhotoPostion, info.VideoPhotoEncryptSize);
    }
    std::sort(regions.begin(), regions.end());
    int64_t covered = 0;
    int64_t reached = DataStartPosition;
    for (const auto &[begin, end] : regions) {
        if (end <= reached)
            continue;
        // Only the part past `reached` is new. Counted from the payload start, [0, 40) and [24,
        // 64) add 40 and 24; [8, 16) between them is skipped.
        covered += end - std::max(begin, reached);
        reached = end;
    }
    return fileSize - DataStartPosition - covered;
}

} // namespace arkelo
