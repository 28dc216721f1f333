#pragma once

// The items of the "字幕" menus: off first, then one per subtitle stream of the open file,
// numbered from 1 in stream order, each naming the stream it selects.

#include <QString>

#include <vector>

namespace arkelo {

class TFFPlayer;

struct SubtitleStreamItem {
    QString caption;
    int stream;  // index among all of the file's streams; -1 turns subtitles off
};

struct SubtitleFacts {
    bool isSubtitle;
    QString language;
};

// Only the off item when the file has no subtitle stream.
std::vector<SubtitleStreamItem> SubtitleStreamItems(const std::vector<SubtitleFacts> &streams);
// The open file's streams as the player reports them.
std::vector<SubtitleFacts> SubtitleFactsOf(const TFFPlayer &player);

} // namespace arkelo
