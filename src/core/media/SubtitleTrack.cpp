#include "SubtitleTrack.h"

#include <algorithm>
#include <climits>

namespace arkelo {

namespace {

// Kept this long past their end, so that a step or a short seek back finds them again.
constexpr int64_t KeptAfterEnd = 60'000'000;

} // namespace

void SubtitleTrack::Add(SubtitleCue cue)
{
    const bool seen = std::any_of(m_cues.begin(), m_cues.end(), [&](const SubtitleCue &known) {
        return known.start == cue.start && known.text == cue.text && known.place == cue.place
               && known.picture.size() == cue.picture.size();
    });
    if (seen)
        return;
    // What shows without an end of its own ends where this one begins; the cues of one
    // display (pictures in several pieces, lines of one event) share a start and stay.
    for (SubtitleCue &open : m_cues) {
        if (open.end == INT64_MAX && open.start < cue.start)
            open.end = cue.start;
    }
    if (!cue.IsEndMark())
        m_cues.push_back(std::move(cue));
}

std::vector<SubtitleCue> SubtitleTrack::ShownAt(int64_t pts)
{
    std::erase_if(m_cues,
                  [pts](const SubtitleCue &cue) { return cue.end != INT64_MAX && cue.end + KeptAfterEnd < pts; });
    std::vector<SubtitleCue> shown;
    for (const SubtitleCue &cue : m_cues) {
        if (cue.start <= pts && pts < cue.end)
            shown.push_back(cue);
    }
    return shown;
}

} // namespace arkelo
