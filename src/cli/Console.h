#pragma once

// What every command shares: exit statuses, the failure that ends a command, and output
// on stdout (results) and stderr (messages, prompts, progress).

#include <QString>

#include <stdexcept>

namespace arkelo::cli {

enum ExitStatus : int {
    ExitSuccess = 0,
    ExitFailure = 1,      // usage error, refused request or failed operation
    ExitBadArchive = 2,   // wrong password or damaged archive
    ExitCrcMismatch = 3,  // content decrypted but its CRC-32 differs from the record
    ExitInterrupted = 130 // Ctrl-C, SIGTERM or SIGHUP: the work was undone or the partial output deleted
};

// Ends a command: main prints the message on stderr and exits with the status.
class CommandFailure : public std::runtime_error {
public:
    CommandFailure(int status, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_status(status)
    {
    }
    int status() const { return m_status; }

private:
    int m_status;
};

inline CommandFailure UsageError(const QString &message) { return CommandFailure(ExitFailure, message); }

enum class Channel { Stdout, Stderr };

// A name (of a node, a file or a path) as `channel` may show it: with its control
// characters escaped (EscapeControlChars) when the channel is a terminal, and exactly as it
// is otherwise, so that pipes and files get the name byte for byte. Every name that goes
// into a line of output or a message passes through here.
QString ShownName(const QString &name, Channel channel = Channel::Stderr);
// A name as the file system holds it, which need not be valid UTF-8: each byte that is not
// part of a UTF-8 character shows as \xNN, so that the name still tells which entry it is,
// and the rest as ShownName shows it.
QString ShownRawName(const QByteArray &name, Channel channel = Channel::Stderr);

// "lkbx: " + message + newline on stderr.
void PrintError(const QString &message);

// How much a command says besides its results, warnings and errors: -q drops the progress
// meter and the notes, -v adds a line for each item done.
enum class Verbosity { Quiet, Normal, Verbose };
void SetVerbosity(Verbosity verbosity);
Verbosity CurrentVerbosity();
// What a command did that the user may like to know (a name it had to change, a file it
// created), on stderr as PrintError writes it; not with -q.
void PrintNote(const QString &message);
// With -v only: one line on stderr for an item done, so that stdout keeps the results alone
// (cat's plaintext, ls --json).
void PrintDone(const QString &line);
// A line on stdout, UTF-8.
void PrintLine(const QString &text);
// Raw bytes on stdout; false when stdout refuses them (a closed pipe, a full disk).
bool WriteStdout(const void *data, size_t length);
bool FlushStdout();

} // namespace arkelo::cli
