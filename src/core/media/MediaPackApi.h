#pragma once

// The boundary between the program and the media pack (libarkelo-media.so). Both sides
// compile this header alone: plain structs and abstract classes, no Qt, no FFmpeg. The pack
// exports one C function that returns its table; the program takes the table only when its
// version is the one it was built with, so any change here bumps PackApiVersion.
//
// Objects come from the table's factories and go back through their Release(): memory never
// changes hands across the boundary. Each kind of object has its own factory; a new kind
// (the player, fed by input callbacks) is a new factory in the table and a new version.

#include <atomic>
#include <cstdint>

namespace arkelo::mediapack {

inline constexpr uint32_t PackApiVersion = 6;

// The exported entry and the file the loader looks for in the pack folder.
inline constexpr char PackEntryName[] = "ArkeloMediaPackEntry";
inline constexpr char PackFileName[] = "libarkelo-media.so";

// Frames never exceed this on either side: larger ones are damage or an attack.
inline constexpr int32_t MaxFrameSide = 16384;
// Nor this many pixels (8192 x 8192, twice an 8K frame): a picture is held several times over
// while it becomes a preview, so its area bounds what a hostile file can make us allocate.
inline constexpr int64_t MaxFramePixels = int64_t{1} << 26;

// A picture the pack owns, valid until the next call on the object that gave it. Pixels are
// 32-bit native-endian 0xffRRGGBB words (alpha always 0xff), `stride` bytes per row. The
// source size is the decoded picture's, which the pixels may have been scaled from.
struct PackFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    const uint8_t *pixels = nullptr;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
};

// A subtitle the selected subtitle stream shows from `start` to `end` (microseconds; INT64_MAX
// until the next one of its stream begins). Text is UTF-8 without markup, lines split by '\n';
// a picture's pixels are 32-bit native-endian 0xAARRGGBB words, not premultiplied, placed at
// (x, y) on a picture of areaWidth x areaHeight that is stretched over the video's. Neither
// text nor picture: the subtitles shown until then end at `start`.
struct PackSubtitle {
    int32_t stream = -1;  // index among all of the file's streams
    int64_t start = 0;
    int64_t end = 0;
    const char *text = nullptr;
    PackFrame picture;
    int32_t x = 0;
    int32_t y = 0;
    int32_t areaWidth = 0;
    int32_t areaHeight = 0;
};

inline constexpr int32_t SubtitleStreamOfFile = -2;

// Opens one media file, tells its length and picture streams and decodes frames of them.
// An attached picture (an audio file's cover) is a picture stream of one frame.
class ProbeDecoder {
public:
    // Closes what was open, then opens the file at `path` (file-system encoding) and reads its
    // stream information. Once `cancel` (may be null) is set, reading stops within a buffer's
    // worth and Open and DecodeNext fail: a hostile file can keep FFmpeg busy for as long as
    // it is long, and the one who asked must not wait for that.
    virtual bool Open(const char *path, const std::atomic<bool> *cancel) = 0;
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

// Where the player's bytes come from; the program implements and owns it (the pack never
// deletes one). Every call but Cancel comes from the player's reader thread, one at a time,
// between Player::Open and the end of Player::Stop.
class PlayerInput {
public:
    virtual ~PlayerInput() = default;
    // Called once before the first read; false makes the open fail.
    virtual bool Open() = 0;
    // Up to `size` bytes at the current position: the count read, 0 at the end, -1 on error.
    virtual int32_t Read(uint8_t *buffer, int32_t size) = 0;
    // Moves to `position` bytes from the start; false when that is not possible.
    virtual bool Seek(int64_t position) = 0;
    // The length in bytes, -1 when unknown.
    virtual int64_t Size() = 0;
    // Player::Stop's, on the program's thread, also while one of the calls above runs or
    // before Open: from then on Open, Read and Seek fail, a read in progress as soon as it
    // can, so that a stop does not wait for a slow source or for FFmpeg's probing.
    virtual void Cancel() = 0;
    // Called once after the last read, also when Open failed.
    virtual void Close() = 0;
};

// What the player tells the program. Each call names the thread it comes from; none may call
// back into the player except for the getters.
class PlayerEvents {
public:
    // Reader thread, once per open: the file is open and playing (or paused). Duration in
    // microseconds or INT64_MIN; frame size 0x0 for a file without pictures.
    virtual void Opened(int64_t duration, int32_t frameWidth, int32_t frameHeight) = 0;
    // Reader thread, instead of Opened: the input failed or holds no playable stream.
    virtual void OpenFailed() = 0;
    // Video thread, at the frame's presentation time. `frame` lives until the call returns.
    virtual void Frame(const PackFrame &frame, int64_t pts) = 0;
    // The position shown or heard moved to `pts` microseconds.
    virtual void Position(int64_t pts) = 0;
    // Every stream played to its end; a Seek starts playing again.
    virtual void Ended() = 0;
    // Audio thread, while the hook is on: a decoded block of interleaved signed 16-bit
    // samples, before volume. Changes to the samples are played.
    virtual void AudioBlock(int64_t pts, int16_t *samples, int32_t bytes, int32_t sampleRate, int32_t channels) = 0;
    // Reader thread: a subtitle of the selected stream, as it is demuxed (ahead of its time).
    // `subtitle` and what it points to live until the call returns.
    virtual void Subtitle(const PackSubtitle &subtitle) = 0;

protected:
    ~PlayerEvents() = default;
};

struct PlayerOptions {
    int32_t decoderThreads = 0;  // frame threads of the video decoder, 0 = as many as cores
    bool paused = false;         // open into the paused state
    int64_t startPts = 0;        // microseconds: where playback starts, as if sought there
    // Decode every frame as fast as possible: no audio device, no pacing, no pictures.
    bool nullOutput = false;
};

// Figures of a null-output run.
struct PlayerCounts {
    int64_t videoFrames = 0;
    int64_t decodedDuration = 0;  // microseconds of media decoded, the longest stream's
};

// Plays one input at a time: demuxing, decoding, audio out through SDL and pictures through
// PlayerEvents::Frame, in threads of its own. Calls come from one program thread.
class Player {
public:
    // Stops what plays, then opens `input` in the background and returns at once. The input
    // and the events are used until Stop returns. `nameHint` only helps to tell formats apart.
    virtual void Open(PlayerInput *input, PlayerEvents *events, const char *nameHint, const PlayerOptions &options) = 0;
    // Ends playback and its threads, also during an open (the input is cancelled first);
    // returns when they are gone and the input is closed.
    virtual void Stop() = 0;
    virtual void SetPaused(bool paused) = 0;
    // Shows the frame at `pts` microseconds exactly: from the keyframe before, decoded frames
    // are dropped up to it.
    virtual void Seek(int64_t pts) = 0;
    // While paused: shows the next frame and moves the clock to it. Steps asked for before the
    // frame is decoded are kept; resuming drops those not yet taken.
    virtual void StepFrame() = 0;
    virtual void SetVolume(int32_t volume) = 0;  // 0..128
    virtual void SetMuted(bool muted) = 0;
    virtual void SetAudioHook(bool enabled) = 0;
    // 0 follows the audio clock at normal speed; 0.1..10 plays at that speed on a clock of
    // its own, the audio stretched with its pitch kept.
    virtual void SetSpeed(double speed) = 0;
    // A stream index among all of the file's streams; an index that is not audio is ignored.
    virtual void SelectAudioStream(int32_t stream) = 0;
    // A subtitle stream's index among all of the file's streams, -1 for none, or
    // SubtitleStreamOfFile: the first one the file marks as default, none when none is. A
    // change while playing seeks to the current position, so that its subtitles come from there.
    virtual void SelectSubtitleStream(int32_t stream) = 0;
    // The size in pixels the program shows frames at, from the next frame on; 0 x 0 (the
    // default) keeps the stream's own. While paused, the frame on screen comes again at it.
    virtual void SetOutputSize(int32_t width, int32_t height) = 0;

    // Valid once Opened was called, until the next Open.
    virtual int32_t StreamCount() const = 0;
    virtual bool IsAudioStream(int32_t stream) const = 0;
    // Text or picture subtitles that the pack decodes.
    virtual bool IsSubtitleStream(int32_t stream) const = 0;
    // Whether the file marks the stream as the one to play by default.
    virtual bool IsDefaultStream(int32_t stream) const = 0;
    // The stream's language tag, "" when it has none.
    virtual const char *StreamLanguage(int32_t stream) const = 0;
    virtual int32_t AudioStream() const = 0;  // -1 without audio
    virtual int32_t SubtitleStream() const = 0;  // -1 when none shows
    // Width over height of the displayed picture (pixel aspect applied), 0 without pictures.
    virtual double DisplayAspect() const = 0;
    virtual int64_t CurrentPts() const = 0;
    virtual PlayerCounts Counts() const = 0;
    virtual void Release() = 0;

protected:
    ~Player() = default;
};

// A plain window of the pack's own that shows frames, for a program without a window system
// of its own (lkbx). Every call comes from one thread, the one that opened it.
class FrameWindow {
public:
    // False when there is no display to open a window on.
    virtual bool Open(const char *title, int32_t width, int32_t height) = 0;
    // Draws `frame` scaled into the window, `displayAspect` (width over height) kept.
    virtual void Show(const PackFrame &frame, double displayAspect) = 0;
    // Handles the window's pending events; false once the user has closed it.
    virtual bool Poll() = 0;
    virtual void Release() = 0;

protected:
    ~FrameWindow() = default;
};

struct PackTable {
    uint32_t version = PackApiVersion;
    ProbeDecoder *(*createProbeDecoder)() = nullptr;  // null when out of memory
    Player *(*createPlayer)() = nullptr;              // null when out of memory
    FrameWindow *(*createFrameWindow)() = nullptr;    // null when out of memory
};

using PackEntry = const PackTable *(*)();

} // namespace arkelo::mediapack
