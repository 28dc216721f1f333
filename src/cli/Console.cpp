/*
 * Carries a command's output: results go to stdout as bytes or UTF-8 lines, messages to stderr
 * through one helper that adds a prefix and a newline. A process-wide verbosity, Normal until it
 * is set, decides whether notes and per-item lines appear. Names are escaped only for a channel
 * that is a terminal, so a caller has to name the channel its text will really go to.
 */
#include "Console.h"

#include "Terminal.h"
#include "TextColumns.h"

#include <QFile>

#include <cstdio>

namespace arkelo::cli {
namespace {

Verbosity verbosity = Verbosity::Normal;

void writeStderrLine(const QByteArray &prefix, const QString &text)
{
    const QString shown = StderrIsTerminal() ? DefuseMessage(text) : text;
    const QByteArray bytes = prefix + shown.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
}

} // namespace

QString ShownName(const QString &name, Channel channel)
{
    const bool terminal = channel == Channel::Stdout ? StdoutIsTerminal() : StderrIsTerminal();
    return terminal ? EscapeControlChars(name) : name;
}

QString ShownRawName(const QByteArray &name, Channel channel)
{
    // The shortest run from a byte that is one character reads back to the same bytes.
    const auto characterLength = [&name](qsizetype from) -> qsizetype {
        // Tries runs of 1 to 4 bytes, 4 being the longest UTF-8 character; 0 tells the loop below
        // that the byte at from starts no character.
        for (qsizetype length = 1; length <= 4 && from + length <= name.size(); ++length) {
            const QByteArray run = name.mid(from, length);
            if (QFile::encodeName(QFile::decodeName(run)) == run)
                return length;
        }
        return 0;
    };
    QString shown;
    QByteArray characters;  // not shown yet
    for (qsizetype i = 0; i < name.size();) {
        if (const qsizetype length = characterLength(i)) {
            characters += name.mid(i, length);
            i += length;
            continue;
        }
        // The characters collected so far go out before the escape, which keeps the order: the
        // bytes 61 FF 62 show as a\xffb. The cast keeps bytes from 0x80 up from turning negative
        // where char is signed.
        shown += ShownName(QFile::decodeName(characters), channel)
                 + QStringLiteral("\\x%1").arg(static_cast<uchar>(name[i]), 2, 16, QLatin1Char('0'));
        characters.clear();
        ++i;
    }
    return shown + ShownName(QFile::decodeName(characters), channel);
}

void PrintError(const QString &message)
{
    writeStderrLine(QByteArrayLiteral("lkbx: "), message);
}

void SetVerbosity(Verbosity chosen)
{
    verbosity = chosen;
}

Verbosity CurrentVerbosity()
{
    return verbosity;
}

void PrintNote(const QString &message)
{
    if (verbosity != Verbosity::Quiet)
        PrintError(message);
}

void PrintDone(const QString &line)
{
    if (verbosity == Verbosity::Verbose)
        writeStderrLine(QByteArray(), line);
}

void PrintLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    WriteStdout(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool WriteStdout(const void *data, size_t length)
{
    return std::fwrite(data, 1, length, stdout) == length;
}

bool FlushStdout()
{
    // The error flag also catches an earlier failed write, such as one in PrintLine, which drops
    // WriteStdout's result.
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

} // namespace arkelo::cli
