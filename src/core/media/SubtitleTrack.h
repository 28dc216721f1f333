#pragma once

// The subtitles of the selected stream as the player receives them, ahead of their time, and
// which of them show at a position. A subtitle without an end of its own ends where the next
// one of the stream begins, or at an end mark (a cue with neither text nor picture).

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

namespace arkelo {

struct SubtitleCue {
    int stream = -1;    // index among all of the file's streams
    int64_t start = 0;  // microseconds
    int64_t end = 0;    // INT64_MAX until the next one begins
    QString text;       // plain lines split by '\n'; empty for a picture
    QImage picture;     // ARGB32, not premultiplied; null for text
    QRect place;        // the picture's place on `area`
    QSize area;         // the picture the place refers to, stretched over the video's

    bool IsEndMark() const { return text.isEmpty() && picture.isNull(); }
    bool operator==(const SubtitleCue &other) const
    {
        return start == other.start && end == other.end && text == other.text && place == other.place
               && picture.cacheKey() == other.picture.cacheKey();
    }
};

class SubtitleTrack {
public:
    // The stream's next subtitle (or end mark); one seen already (demuxed again after a seek)
    // is not added twice.
    void Add(SubtitleCue cue);
    void Clear() { m_cues.clear(); }
    // Those that show at `pts`, in the order they came. Forgets those that ended long before.
    std::vector<SubtitleCue> ShownAt(int64_t pts);

private:
    std::vector<SubtitleCue> m_cues;
};

} // namespace arkelo
