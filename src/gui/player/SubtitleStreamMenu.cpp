/*
 * Builds the subtitle choices from the player's stream list, with the off entry in front and each
 * other entry holding its index in the full list.
 */
#include "SubtitleStreamMenu.h"

#include "core/media/FFPlayer.h"

#include <QCoreApplication>

namespace arkelo {

std::vector<SubtitleStreamItem> SubtitleStreamItems(const std::vector<SubtitleFacts> &streams)
{
    std::vector<SubtitleStreamItem> items{{QCoreApplication::translate("SubtitleStreamMenu", "关闭字幕(&O)"), -1}};
    for (size_t index = 0; index < streams.size(); ++index) {
        const SubtitleFacts &stream = streams[index];
        if (!stream.isSubtitle)
            continue;
        // The off item is already in the list, so its size is the next number: the first subtitle
        // stream finds one item and gets 1, even if it is stream 3 of the file.
        const int number = int(items.size());
        const QString caption =
            stream.language.isEmpty()
                ? QCoreApplication::translate("SubtitleStreamMenu", "字幕%1").arg(number)
                : QCoreApplication::translate("SubtitleStreamMenu", "字幕%1(%2)").arg(number).arg(stream.language);
        items.push_back({caption, int(index)});
    }
    return items;
}

std::vector<SubtitleFacts> SubtitleFactsOf(const TFFPlayer &player)
{
    std::vector<SubtitleFacts> streams;
    for (int stream = 0; stream < player.StreamCount(); ++stream)
        streams.push_back({player.IsSubtitleStream(stream), player.SubtitleStreamLanguage(stream)});
    return streams;
}

} // namespace arkelo
