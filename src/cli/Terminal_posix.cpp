/*
 * Prompts on /dev/tty, which works even when the standard streams are redirected, and turns
 * signals into flags that ordinary code polls. A TerminalSession lives for one call and restores
 * the terminal when it ends. The prompt's SIGINT handler is in place only during the read and then
 * gives way to the previous one, while the handlers set by CatchInterrupt stay. Each kind has its
 * own flag, so a Ctrl-C at a prompt is not mistaken for the cancelling of a job.
 */
#include "Terminal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace arkelo::cli {
namespace {

std::atomic<bool> g_interrupted{false};
volatile std::sig_atomic_t g_promptInterrupted = 0;

void onInterrupt(int) { g_interrupted.store(true); }
void onPromptInterrupt(int) { g_promptInterrupted = 1; }

// Owns the descriptor of /dev/tty and puts the terminal's settings back on every path.
class TerminalSession {
public:
    // O_NOCTTY keeps the open from giving the process a controlling terminal, and O_CLOEXEC keeps
    // the descriptor from programs it starts. A failed open leaves -1, which isOpen() reports.
    TerminalSession() : m_fd(::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY)) {}
    ~TerminalSession()
    {
        // Only settings that hideInput really changed are put back; without that, m_saved may
        // still be all zeros. This has to happen before the descriptor is closed.
        if (m_echoChanged)
            ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    void hideInput()
    {
        if (::tcgetattr(m_fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // Typed characters stay hidden, but Enter still moves the cursor to the next line.
        quiet.c_lflag |= ECHONL;
        m_echoChanged = ::tcsetattr(m_fd, TCSAFLUSH, &quiet) == 0;
    }

private:
    int m_fd;
    termios m_saved{};
    bool m_echoChanged = false;
};

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

} // namespace

bool StdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool WriteToTerminal(const QByteArray &text)
{
    TerminalSession terminal;
    return terminal.isOpen() && writeAll(terminal.fd(), text);
}

std::optional<QString> ReadTerminalLine(const QString &prompt, bool hidden)
{
    std::optional<QByteArray> line = ReadTerminalBytes(prompt, hidden);
    if (!line)
        return std::nullopt;
    QString text = QString::fromUtf8(*line);
    std::memset(line->data(), 0, static_cast<size_t>(line->size()));
    return text;
}

std::optional<QByteArray> ReadTerminalBytes(const QString &prompt, bool hidden)
{
    struct sigaction previous {};
    struct sigaction catcher {};
    catcher.sa_handler = onPromptInterrupt; // no SA_RESTART: the read must return
    sigemptyset(&catcher.sa_mask);
    g_promptInterrupted = 0;
    ::sigaction(SIGINT, &catcher, &previous);

    QByteArray line;
    bool complete = false;
    {
        TerminalSession terminal;
        if (!terminal.isOpen()) {
            ::sigaction(SIGINT, &previous, nullptr);
            return std::nullopt;
        }
        // Echo goes off before the prompt shows, so nothing typed after it is echoed.
        if (hidden)
            terminal.hideInput();
        writeAll(terminal.fd(), prompt.toUtf8());
        char c = 0;
        while (!g_promptInterrupted) {
            const ssize_t got = ::read(terminal.fd(), &c, 1);
            // Any signal may interrupt the read; the loop condition then decides, ending the loop
            // for Ctrl-C and reading on for others.
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            if (c == '\n') {
                complete = true;
                break;
            }
            line.append(c);
        }
        if (g_promptInterrupted && hidden)
            writeAll(terminal.fd(), QByteArrayLiteral("\n"));
    } // the terminal's echo is back from here on

    ::sigaction(SIGINT, &previous, nullptr);
    // Raised again only now, with the echo and the previous handler back, so that the signal has
    // its usual effect on a terminal left in order.
    if (g_promptInterrupted) {
        std::memset(line.data(), 0, static_cast<size_t>(line.size()));
        ::raise(SIGINT);
        return std::nullopt;
    }
    // Enter alone is a valid empty line, whereas the end of input with nothing typed is no result.
    // Input that ends after "abc" still gives "abc".
    if (!complete && line.isEmpty())
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

std::atomic<bool> &CatchInterrupt()
{
    // Every later signal only sets the flag again: ending the process at once would leave
    // the running change half done.
    struct sigaction catcher {};
    catcher.sa_handler = onInterrupt;
    // Unlike at the prompt, interrupted reads and writes of the job are resumed where the system
    // can do so; the job stops when it looks at the flag.
    catcher.sa_flags = SA_RESTART;
    sigemptyset(&catcher.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &catcher, nullptr);
    return g_interrupted;
}

} // namespace arkelo::cli
