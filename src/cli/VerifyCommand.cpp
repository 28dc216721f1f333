/*
 * Runs the engine's check with a progress meter, then reports what it found. Each problem becomes
 * a line of output, followed by a summary that goes out as an error if there was any problem. The
 * exit status depends on the kinds of problem: none is success, CRC-32 mismatches alone give
 * ExitCrcMismatch, and anything else gives ExitBadArchive.
 */
#include "CommandLine.h"
#include "Commands.h"
#include "Console.h"
#include "OpenArchive.h"
#include "ProgressMeter.h"
#include "Terminal.h"

#include "core/archive/VerifyArchive.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace arkelo::cli {

int RunVerify(const QStringList &arguments)
{
    CommandLine command(QStringLiteral("verify ARCHIVE"),
                        QCoreApplication::translate("VerifyCommand",
                                                    "Checks the header and the node table, that every item's regions lie inside "
                                                    "the file and\nkeep the size identities, and every content against its "
                                                    "CRC-32. Each problem is listed.\nExit status 2 when the archive is damaged, "
                                                    "3 when only CRC-32 checks failed."));
    command.addPasswordOption();
    if (!command.parse(arguments, 1, 1))
        return ExitSuccess;

    const QString fileName = command.positional().front();
    const ArchiveRef archive{fileName, CheckPassword(fileName, command.parser())};
    // The meter needs a total before the check starts, so it takes the file's size; the total
    // passed to onChunk is left unused.
    ProgressMeter meter(QFileInfo(fileName).size());
    int64_t reported = 0;
    ContentProgress progress;
    progress.cancel = &CatchInterrupt();
    progress.onChunk = [&](int64_t done, int64_t) {
        // Turns the running total into the increment the meter expects.
        meter.advance(done - reported);
        reported = done;
    };
    const VerifyReport report = VerifyArchive(archive, progress);
    // The progress line goes before anything is printed, or the first message would share its line
    // on a terminal.
    meter.finish();
    // A check that was cut short gets no verdict: neither its problems nor a summary are printed.
    if (report.cancelled)
        throw CommandFailure(ExitInterrupted, QCoreApplication::translate("VerifyCommand", "interrupted"));

    bool damaged = false;
    for (const VerifyProblem &problem : report.problems) {
        // One problem of another kind settles it for good: a CRC mismatch, a bad record and
        // another mismatch end as damaged.
        damaged = damaged || problem.code != ArchiveErrorCode::CrcMismatch;
        // A negative record means that the problem belongs to no single record. Record 7 with the
        // path a/b.txt reads "record 7 (/a/b.txt)", and without a path just "record 7".
        QString where = problem.record >= 0 ? QCoreApplication::translate("VerifyCommand", "record %1").arg(problem.record) : QCoreApplication::translate("VerifyCommand", "archive");
        if (!problem.path.isEmpty())
            where += QStringLiteral(" (/%1)").arg(ShownName(problem.path, Channel::Stdout));
        PrintLine(QStringLiteral("%1: %2").arg(where, problem.message));
    }
    // Only a count of exactly 1 takes the singular; 0 reads "0 problems".
    const QString summary = (report.problems.size() == 1
                                 ? QCoreApplication::translate("VerifyCommand", "%1: %2 nodes, %3 items checked, %4 problem")
                                 : QCoreApplication::translate("VerifyCommand", "%1: %2 nodes, %3 items checked, %4 problems"))
                                .arg(ShownName(fileName, report.problems.empty() ? Channel::Stdout : Channel::Stderr))
                                .arg(report.nodes)
                                .arg(report.items)
                                .arg(report.problems.size());
    if (report.problems.empty()) {
        PrintLine(summary);
        return ExitSuccess;
    }
    PrintError(summary);
    return damaged ? ExitBadArchive : ExitCrcMismatch;
}

} // namespace arkelo::cli
