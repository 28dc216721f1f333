/*
 * Runs the engine's rewrite with a progress meter and the interrupt flag as its cancel, then turns
 * a failed outcome into an exception, so that a caller gets back only a successful one.
 */
#include "RewriteRun.h"

#include "Console.h"
#include "OpenArchive.h"
#include "ProgressMeter.h"
#include "Terminal.h"

#include <optional>

namespace arkelo::cli {

RewriteOutcome RunRewrite(const ArchiveRef &archive, RewriteOptions options)
{
    options.wait = WriterWait();
    // The total is known once the table is read.
    std::optional<ProgressMeter> meter;
    int64_t reported = 0;
    options.progress.cancel = &CatchInterrupt();
    options.progress.onChunk = [&](int64_t done, int64_t total) {
        if (!meter)
            meter.emplace(total);
        // The engine reports running totals while the meter takes increments: totals of 100 and
        // then 250 advance it by 100 and 150.
        meter->advance(done - reported);
        reported = done;
    };
    const RewriteOutcome outcome = RewriteArchive(archive, options);
    meter.reset();
    if (outcome.error.code == ArchiveErrorCode::CrcMismatch)
        throw CommandFailure(ExitCrcMismatch, QStringLiteral("%1: %2").arg(ShownName(archive.fileName), ShownName(outcome.error.message)));
    ThrowOnError(outcome.error, archive.fileName);
    return outcome;
}

} // namespace arkelo::cli
