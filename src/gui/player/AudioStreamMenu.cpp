/*
 * Turns the player's stream list into numbered menu entries, each keeping its index in the full
 * list, since that is what the player is given when the entry is chosen.
 */
#include "AudioStreamMenu.h"

#include "core/media/FFPlayer.h"

#include <QCoreApplication>

namespace arkelo {

std::vector<AudioStreamItem> AudioStreamItems(const std::vector<StreamFacts> &streams)
{
    std::vector<AudioStreamItem> items;
    for (size_t index = 0; index < streams.size(); ++index) {
        const StreamFacts &stream = streams[index];
        if (!stream.isAudio)
            continue;
        // Counts audio streams alone: with video at 0 and audio at 1 and 2, stream 1 gets number 1
        // and stream 2 number 2.
        const int number = int(items.size()) + 1;
        const QString caption = stream.language.isEmpty()
                                    ? QCoreApplication::translate("AudioStreamMenu", "语言%1").arg(number)
                                    : QCoreApplication::translate("AudioStreamMenu", "语言%1(%2)").arg(number).arg(stream.language);
        items.push_back({caption, int(index)});
    }
    return items;
}

std::vector<StreamFacts> StreamFactsOf(const TFFPlayer &player)
{
    std::vector<StreamFacts> streams;
    for (int stream = 0; stream < player.StreamCount(); ++stream)
        streams.push_back({player.IsAudioStream(stream), player.AudioStreamLanguage(stream)});
    return streams;
}

} // namespace arkelo
