#pragma once

// Values the player window's layout and its behaviour share.

#include <QString>

#include <cstdint>

namespace arkelo::player_defaults {

inline const QString ZeroTime = QStringLiteral("00:00:00 / 00:00:00");
inline constexpr int DefaultVolume = 64;
inline constexpr int MaxVolume = 128;
inline constexpr int64_t KeySeekStep = 5'000'000;

} // namespace arkelo::player_defaults
