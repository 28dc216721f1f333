#pragma once

// The boundary between the program and the media pack (libarkelo-media.so). Both sides
// compile this header alone: plain structs and abstract classes, no Qt, no FFmpeg. The pack
// exports one C function that returns its table; the program takes the table only when its
// version is the one it was built with, so any change here bumps PackApiVersion.
//
// Objects come from the table's factories and go back through their Release(): memory never
// changes hands across the boundary. Each kind of object has its own factory; a new kind
// (the player, fed by input callbacks) is a new factory in the table and a new version.

#include <cstdint>

namespace arkelo::mediapack {

inline constexpr uint32_t PackApiVersion = 1;

// The exported entry and the file the loader looks for in the pack folder.
inline constexpr char PackEntryName[] = "ArkeloMediaPackEntry";
inline constexpr char PackFileName[] = "libarkelo-media.so";

// Frames never exceed this on either side: larger ones are damage or an attack.
inline constexpr int32_t MaxFrameSide = 16384;

// A picture the pack owns, valid until the next call on the object that gave it. Pixels are
// 32-bit native-endian 0xffRRGGBB words (alpha always 0xff), `stride` bytes per row.
struct PackFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    const uint8_t *pixels = nullptr;
};

// Opens one media file, tells its length and picture streams and decodes frames of them.
// An attached picture (an audio file's cover) is a picture stream of one frame.
class ProbeDecoder {
public:
    // Closes what was open, then opens the file at `path` (file-system encoding) and reads its
    // stream information.
    virtual bool Open(const char *path) = 0;
    // Microseconds, or INT64_MIN when the file does not tell.
    virtual int64_t Duration() const = 0;
    virtual int32_t PictureStreamCount() const = 0;
    // Decodes the next frame of picture stream `pictureStream` (0 = the first). False at the
    // end, on damage, or without an open file.
    virtual bool DecodeNext(int32_t pictureStream) = 0;
    // The frame DecodeNext produced, converted to PackFrame's pixels.
    virtual bool CurrentFrame(PackFrame &frame) = 0;
    virtual void Close() = 0;
    virtual void Release() = 0;

protected:
    ~ProbeDecoder() = default;
};

struct PackTable {
    uint32_t version = PackApiVersion;
    ProbeDecoder *(*createProbeDecoder)() = nullptr;  // null when out of memory
};

using PackEntry = const PackTable *(*)();

} // namespace arkelo::mediapack
