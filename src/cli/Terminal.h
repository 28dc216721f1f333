#pragma once

// The few things lkbx needs from the terminal, one file per platform.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

namespace arkelo::cli {

bool StdinIsTerminal();
bool StdoutIsTerminal();
bool StderrIsTerminal();

// Shows `prompt` on the controlling terminal and reads one line from it, without echo when
// `hidden`. The line comes without its line break. No result when there is no terminal or
// the input ended. Ctrl-C during the prompt restores the echo and ends the process.
std::optional<QString> ReadTerminalLine(const QString &prompt, bool hidden);
// The same line as the bytes typed, for a caller that must judge them itself (a password).
std::optional<QByteArray> ReadTerminalBytes(const QString &prompt, bool hidden);

// Writes `text` to the controlling terminal only (never to a redirected stdout or stderr);
// false when there is no terminal or the write failed.
bool WriteToTerminal(const QByteArray &text);

// From here on Ctrl-C (every time), SIGTERM and SIGHUP set the returned flag instead of
// ending the process, so that the running job can stop cleanly and cut its change back.
std::atomic<bool> &CatchInterrupt();

} // namespace arkelo::cli
