// The one symbol the pack exports: the table the program reaches everything through.

#include "FFmpeg.h"
#include "PackPlayer.h"
#include "PackProbeDecoder.h"
#include "SdlFrameWindow.h"
#include "core/media/MediaPackApi.h"

#include <new>

namespace {

using namespace arkelo::mediapack;

ProbeDecoder *CreateProbeDecoder()
{
    return new (std::nothrow) PackProbeDecoder;
}

Player *CreatePlayer()
{
    return new (std::nothrow) PackPlayer;
}

FrameWindow *CreateFrameWindow()
{
    return new (std::nothrow) SdlFrameWindow;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const PackTable *ArkeloMediaPackEntry()
{
    static const PackTable table = [] {
        // Damaged input is normal input here: callers learn of it from the results, and
        // FFmpeg's own complaints would only clutter the command line's output.
        av_log_set_level(AV_LOG_QUIET);
        PackTable filled;
        filled.createProbeDecoder = &CreateProbeDecoder;
        filled.createPlayer = &CreatePlayer;
        filled.createFrameWindow = &CreateFrameWindow;
        return filled;
    }();
    return &table;
}
