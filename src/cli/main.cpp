// lkbx: the archive engines on the command line.

#include "Commands.h"
#include "Console.h"
#include "Language.h"
#include "core/crypto/SecureMemory.h"
#include "core/file/ProcessLimits.h"

#include <QCoreApplication>
#include <QLocale>

#include <exception>

using namespace arkelo::cli;
using arkelo::ChooseLanguage;
using arkelo::TakeLanguageOption;

namespace {

// Built on each call rather than kept as a constant, so that its texts are translated after main
// has installed the language.
QString generalHelp()
{
    QString text = QCoreApplication::translate("lkbx",
        "Usage: lkbx COMMAND [ARGUMENTS...]\n\n"
        "Keeps files in a password-protected archive (.lkbx). Paths inside the archive are\n"
        "names joined by '/' below the root; an empty path or '/' is the root.\n\n"
        "Commands:\n");
    // Names are padded on the right to 8 columns so that the summaries line up: "rm" gets six
    // spaces. A name longer than 8 would push its summary out of line.
    for (const CommandEntry &command : AllCommands())
        text += QStringLiteral("  %1  %2\n").arg(command.name, -8).arg(QCoreApplication::translate("lkbx", command.summary));
    text += QCoreApplication::translate("lkbx",
        "\nThe password is read from --password-file FILE, else from the environment variable\n"
        "LKBX_PASSWORD, else from a prompt on the terminal; never from an argument.\n\n"
        "Exit status: 0 success, 1 usage error or failed operation, 2 wrong password, not an\n"
        "archive or damaged archive (also when only part of the node table could be read),\n"
        "3 CRC-32 mismatch, 130 interrupted (Ctrl-C, SIGTERM, SIGHUP).\n\n"
        "Run 'lkbx COMMAND --help' for the options of a command. --lang zh or --lang en with any\n"
        "command chooses the language of its messages (default: the desktop's).");
    return text;
}

// The match is exact, letter case included, and an unknown name gives null, which callers must
// test. The pointer leads into what AllCommands() returns, so those entries must outlive this
// call.
const CommandEntry *findCommand(const QString &name)
{
    for (const CommandEntry &command : AllCommands()) {
        if (name == command.name)
            return &command;
    }
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    // Process-wide settings come before everything else, so that they already hold when a command
    // reads a password or writes an archive.
    arkelo::ForbidCoreDumps();
    arkelo::TreatFileSizeLimitAsWriteError();
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // The language is settled before the first message can be printed, so even the complaint about
    // a missing command is translated.
    InstallTexts(ChooseLanguage(TakeLanguageOption(arguments), LanguageSetting(), QLocale::system()));
    if (arguments.isEmpty()) {
        PrintError(QCoreApplication::translate("lkbx", "missing command (see lkbx --help)"));
        return ExitFailure;
    }
    const QString name = arguments.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        // "help rm" and "--help rm" both run the command with --help, the same as "rm --help". An
        // unknown name after help is no error and falls through to the general text.
        if (!arguments.isEmpty() && findCommand(arguments.front()))
            return findCommand(arguments.front())->run(QStringList{QStringLiteral("--help")});
        PrintLine(generalHelp());
        return ExitSuccess;
    }
    if (name == QLatin1String("--version")) {
        PrintLine(QStringLiteral("lkbx ") + QLatin1String(ARKELO_VERSION));
        return ExitSuccess;
    }
    const CommandEntry *command = findCommand(name);
    if (!command) {
        PrintError(QCoreApplication::translate("lkbx", "unknown command \"%1\" (see lkbx --help)").arg(name));
        return ExitFailure;
    }
    try {
        const int status = command->run(arguments);
        // Buffered output can fail as late as this flush, for instance on a full disk, and a
        // success must not be reported then. A status that already tells of a failure is kept: 3
        // stays 3, while 0 becomes ExitFailure.
        if (!FlushStdout()) {
            PrintError(QCoreApplication::translate("lkbx", "cannot write the output"));
            return status == ExitSuccess ? ExitFailure : status;
        }
        return status;
    } catch (const CommandFailure &failure) {
        // What the command printed before it failed goes out ahead of the error message. The
        // flush's own result is ignored, since the run has failed anyway.
        FlushStdout();
        PrintError(QString::fromStdString(failure.what()));
        // This handler stands before the general one because the failure carries its own exit
        // status, such as ExitInterrupted or ExitCrcMismatch.
        return failure.status();
    } catch (const std::exception &error) {
        FlushStdout();
        PrintError(QString::fromStdString(error.what()));
        // Other exceptions carry no status of their own, so they all end as a plain failure.
        return ExitFailure;
    }
}
