#pragma once

// Runs the built lkbx as a process, in a session of its own and without a controlling
// terminal unless the test gives it one, so a prompt can never wait for a person.

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace arkelo::test {

struct LkbxResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

struct LkbxOptions {
    QString workingDirectory;
    // Replaces the variable when set; an empty QString removes it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QByteArray input;
    // Runs while lkbx runs; gets its process id. For tests that act on the running process.
    std::function<void(qint64 pid)> whileRunning;
    // Name of a terminal device (a pty's secondary side) to give lkbx as its controlling terminal.
    QString terminal;
    // With `terminal`: stdout and stderr go to the terminal too, as in an interactive shell.
    bool outputToTerminal = false;
    // The largest file lkbx may write (ulimit -f), in bytes; -1 leaves the limit alone.
    qint64 fileSizeLimit = -1;
};

LkbxResult RunLkbx(const QStringList &arguments, const LkbxOptions &options);

// A pseudo-terminal for prompt tests: lkbx gets `secondaryName()` as its controlling terminal,
// the test reads prompts from and writes answers to the primary side.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    QString secondaryName() const { return m_secondaryName; }
    void write(const QByteArray &bytes);
    // Everything lkbx wrote to the terminal so far (non-blocking).
    QByteArray readAvailable();

private:
    int m_primary = -1;
    QString m_secondaryName;
};

// Answers the terminal prompts of a running lkbx, one answer per prompt, in order; `seen`
// gathers what the terminal showed, each prompt answered replaced by "<answered>".
void AnswerPrompts(PseudoTerminal &terminal, const QList<QByteArray> &prompts, const QList<QByteArray> &answers,
                   QByteArray &seen);

} // namespace arkelo::test
