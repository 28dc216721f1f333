/*
 * Maps a menu factor to a sync type and an optional rate.
 */
#include "PlaySpeeds.h"

namespace arkelo {

SpeedSetting SpeedSettingFor(int factor)
{
    if (factor > 0)
        return {TSyncType::stExternal, double(factor)};
    // -4 gives 1.0 / 4 = 0.25.
    if (factor < 0)
        return {TSyncType::stExternal, 1.0 / double(-factor)};
    return {TSyncType::stAudio, std::nullopt};
}

} // namespace arkelo
