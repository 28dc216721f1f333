#pragma once

// The items of the "语言" menus: one per audio stream of the open file, numbered from 1 in
// stream order, each naming the stream it selects.

#include <QString>

#include <functional>
#include <vector>

namespace arkelo {

class TFFPlayer;

struct AudioStreamItem {
    QString caption;
    int stream;  // index among all of the file's streams
};

struct StreamFacts {
    bool isAudio;
    QString language;
};

std::vector<AudioStreamItem> AudioStreamItems(const std::vector<StreamFacts> &streams);
// The open file's streams as the player reports them.
std::vector<StreamFacts> StreamFactsOf(const TFFPlayer &player);

} // namespace arkelo
