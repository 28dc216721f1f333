#pragma once

// Where the long video and audio items of an archive stopped, so that playing one again goes
// on from there. One file per archive in the state folder, sealed with keys derived from the
// archive's (StateSeal.h) under a name that only those keys lead to; the lock wipes it
// (FileOf tells which). An item is known by its content's place, length and CRC-32, which a
// rename or a move to another folder leaves as they are.

#include "core/archive/ArchiveFormat.h"
#include "core/archive/ArchiveRef.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace arkelo {

class ResumePositions {
public:
    // Items shorter than this start at the beginning.
    static constexpr int64_t MinDuration = 180'000'000;
    // A stop this close to the start or to the end leaves nothing to resume.
    static constexpr int64_t Margin = 10'000'000;
    // The most items remembered per archive; the longest unplayed go first.
    static constexpr int MaxItems = 500;

    explicit ResumePositions(QString folder);

    // Whether `item` is long enough to resume.
    static bool Resumable(const TFileInfo &item);
    // Where `item` stopped last, if it is to resume.
    std::optional<int64_t> Find(const ArchiveRef &archive, const TFileInfo &item) const;
    // `item` stopped at `pts`: kept, or forgotten when that is near its start or end.
    void Remember(const ArchiveRef &archive, const TFileInfo &item, int64_t pts) const;
    // The file that holds the archive's positions, whether it exists or not.
    QString FileOf(const ArchiveRef &archive) const;

private:
    QString m_folder;
};

} // namespace arkelo
