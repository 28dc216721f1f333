// lkbx links no image or media library, so that its other commands start without loading
// them: add and play are run by lkbx-media beside it, the same commands built with those
// libraries, which takes over this process with the same arguments and language.

#include "Commands.h"
#include "Console.h"
#include "MallocTunables.h"
#include "core/archive/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace arkelo::cli {

namespace {

int runInMediaTool(const char *command, const QStringList &arguments)
{
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/lkbx-media");
    std::vector<QByteArray> encoded{QFile::encodeName(tool), QByteArray(command)};
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    // The language this process chose, whatever chose it.
    encoded.push_back(QByteArrayLiteral("--lang=") + LanguageName(CurrentLanguage()).toLatin1());
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    throw CommandFailure(ExitFailure, QCoreApplication::translate("MediaToolHandOff", "cannot start %1 for \"%2\": %3")
                                          .arg(tool, QLatin1String(command), QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

int RunAdd(const QStringList &arguments)
{
    // Import decodes each photo and first frame into buffers of tens of megabytes, fresh for
    // each file (MallocTunables.h); playback reuses its buffers frame after frame.
    qputenv("GLIBC_TUNABLES", WithHugePageMalloc(qgetenv("GLIBC_TUNABLES")));
    return runInMediaTool("add", arguments);
}

int RunPlay(const QStringList &arguments)
{
    return runInMediaTool("play", arguments);
}

} // namespace arkelo::cli
