#pragma once

// The probe decoder of the media pack: opens a media file, tells its length and how many
// picture streams it has, and decodes the first frame of the first one into a QImage. An
// audio file's attached picture (cover art) counts as its first video frame.
//
// One object per thread; the pack must be loaded (LoadAVLib) before LoadFile.

#include "PackObject.h"

#include <QImage>
#include <QString>

#include <atomic>
#include <cstdint>

namespace arkelo {

// FFmpeg's "no value" for a time: the smallest 64-bit integer.
inline constexpr int64_t NoMediaTime = INT64_MIN;

struct MediaStreamInfo {
    int64_t Duration = NoMediaTime;  // microseconds, or NoMediaTime when the file does not tell
};

class TFFDecoder {
public:
    TFFDecoder();
    ~TFFDecoder();
    TFFDecoder(const TFFDecoder &) = delete;
    TFFDecoder &operator=(const TFFDecoder &) = delete;

    static bool AVLibLoaded();
    static bool LoadAVLib(const QString &folder);

    // Opens `fileName` and reads its stream information; closes any file opened before. Once
    // `cancel` (may be null) is set, this call and the following Decode calls fail soon.
    bool LoadFile(const QString &fileName, const std::atomic<bool> *cancel = nullptr);
    MediaStreamInfo FileStreamInfo() const;
    int VideoStreamCount() const;
    // Decodes the next frame of picture stream `streamIndex` among the picture streams,
    // -1 for the first one. False at the end, on a damaged stream, or without a file.
    bool Decode(int streamIndex = -1);
    // The frame Decode produced, at its own size (display aspect not applied), as RGB32.
    bool CopyToBitmap(QImage &bitmap) const;
    void CloseFile();

private:
    media_detail::PackObject<mediapack::ProbeDecoder> m_decoder;
};

} // namespace arkelo
