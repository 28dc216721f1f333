#include "Console.h"

#include "Terminal.h"
#include "TextColumns.h"

#include <cstdio>

namespace arkelo::cli {

QString ShownName(const QString &name, Channel channel)
{
    const bool terminal = channel == Channel::Stdout ? StdoutIsTerminal() : StderrIsTerminal();
    return terminal ? EscapeControlChars(name) : name;
}

void PrintError(const QString &message)
{
    const QByteArray bytes = QByteArrayLiteral("lkbx: ") + message.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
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
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

} // namespace arkelo::cli
