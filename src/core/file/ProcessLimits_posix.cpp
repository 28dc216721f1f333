#include "ProcessLimits.h"

#include <csignal>

namespace arkelo {

void TreatFileSizeLimitAsWriteError()
{
    // Ignored, SIGXFSZ turns into EFBIG from the write that crossed the limit.
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace arkelo
