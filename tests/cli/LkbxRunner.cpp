/*
 * Starts lkbx as a child process, waits for its end, returns its exit code and output, and gives
 * tests a pseudo-terminal to talk to it through. A test that answers prompts makes a
 * PseudoTerminal, passes its secondary name in the options and calls AnswerPrompts from
 * whileRunning, which runs between the start of the process and the wait for its end. A failure to
 * start, to finish in time or to set up or write to the terminal is thrown as std::runtime_error.
 */
#include "LkbxRunner.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <stdexcept>
#include <unistd.h>

namespace arkelo::test {

LkbxResult RunLkbx(const QStringList &arguments, const LkbxOptions &options)
{
    QProcess process;
    process.setProgram(QStringLiteral(LKBX_EXECUTABLE));
    process.setArguments(arguments);
    process.setProcessEnvironment(options.environment);
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    // Converted before the start: the modifier runs in the child between fork and exec, where
    // plain system calls are fine but allocating memory may deadlock.
    const QByteArray terminal = options.terminal.toLocal8Bit();
    const bool outputToTerminal = options.outputToTerminal;
    const qint64 fileSizeLimit = options.fileSizeLimit;
    process.setChildProcessModifier([terminal, outputToTerminal, fileSizeLimit] {
        if (fileSizeLimit >= 0) {
            const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // A new session has no controlling terminal; opening a terminal device then makes it
        // the controlling one.
        ::setsid();
        if (!terminal.isEmpty()) {
            const int fd = ::open(terminal.constData(), O_RDWR);
            if (fd >= 0 && outputToTerminal) {
                ::dup2(fd, STDOUT_FILENO);
                ::dup2(fd, STDERR_FILENO);
            }
            if (fd >= 0)
                ::close(fd);
        }
    });
    process.start();
    if (!process.waitForStarted())
        throw std::runtime_error("cannot start lkbx: " + process.errorString().toStdString());
    if (!options.input.isEmpty())
        process.write(options.input);
    // Closes the pipe once the input is written, so lkbx reads an end of file instead of waiting
    // for more.
    process.closeWriteChannel();
    if (options.whileRunning)
        options.whileRunning(process.processId());
    if (!process.waitForFinished(120000))
        throw std::runtime_error("lkbx did not finish");
    LkbxResult result;
    // A process ended by a signal has no exit code of its own; -1 cannot be mistaken for one.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

PseudoTerminal::PseudoTerminal()
{
    m_primary = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_primary < 0 || ::grantpt(m_primary) != 0 || ::unlockpt(m_primary) != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_secondaryName = QString::fromLocal8Bit(::ptsname(m_primary));
    ::fcntl(m_primary, F_SETFL, ::fcntl(m_primary, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_primary >= 0)
        ::close(m_primary);
}

void PseudoTerminal::write(const QByteArray &bytes)
{
    if (::write(m_primary, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size())
        throw std::runtime_error("cannot write to the pseudo-terminal");
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        // With O_NONBLOCK set, an empty terminal gives -1 at once, which ends the loop.
        const ssize_t got = ::read(m_primary, buffer, sizeof buffer);
        if (got <= 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

void AnswerPrompts(PseudoTerminal &terminal, const QList<QByteArray> &prompts, const QList<QByteArray> &answers,
                   QByteArray &seen)
{
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        QElapsedTimer waited;
        waited.start();
        while (!seen.contains(prompts[i]) && waited.elapsed() < 10000) {
            QThread::msleep(5);
            seen += terminal.readAvailable();
        }
        // Taking the prompt out lets the same text be waited for again. After ten seconds without
        // it the answer is sent anyway.
        seen.replace(prompts[i], "<answered>");
        terminal.write(answers[i]);
    }
}

} // namespace arkelo::test
