#pragma once

// The player's eleven speeds: a whole factor faster (> 0), slower (< 0) or normal (0). The
// menu keys run down the list, N for normal.

#include "core/media/FFPlayer.h"

#include <QtGlobal>

#include <array>
#include <optional>

namespace arkelo {

struct PlaySpeed {
    int factor;
    const char *caption;  // source text in the context "PlaySpeeds"
    const char *objectName;
};

inline constexpr std::array<PlaySpeed, 11> PlaySpeeds{{
    {10, QT_TRANSLATE_NOOP("PlaySpeeds", "10倍快播(&A)"), "MnFast10"},
    {8, QT_TRANSLATE_NOOP("PlaySpeeds", "8倍快播(&B)"), "MnFast8"},
    {6, QT_TRANSLATE_NOOP("PlaySpeeds", "6倍快播(&C)"), "MnFast6"},
    {4, QT_TRANSLATE_NOOP("PlaySpeeds", "4倍快播(&D)"), "MnFast4"},
    {2, QT_TRANSLATE_NOOP("PlaySpeeds", "2倍快播(&E)"), "MnFast2"},
    {0, QT_TRANSLATE_NOOP("PlaySpeeds", "正常速度(&N)"), "MnNormalSpeed"},
    {-2, QT_TRANSLATE_NOOP("PlaySpeeds", "2倍慢播(&F)"), "MnSlow2"},
    {-4, QT_TRANSLATE_NOOP("PlaySpeeds", "4倍慢播(&G)"), "MnSlow4"},
    {-6, QT_TRANSLATE_NOOP("PlaySpeeds", "6倍慢播(&H)"), "MnSlow6"},
    {-8, QT_TRANSLATE_NOOP("PlaySpeeds", "8倍慢播(&I)"), "MnSlow8"},
    {-10, QT_TRANSLATE_NOOP("PlaySpeeds", "10倍慢播(&J)"), "MnSlow10"},
}};

struct SpeedSetting {
    TSyncType syncType;
    // Unset: normal speed follows the sound and leaves the last rate in place.
    std::optional<double> playbackSpeed;
};

SpeedSetting SpeedSettingFor(int factor);

} // namespace arkelo
