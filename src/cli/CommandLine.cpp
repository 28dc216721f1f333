#include "CommandLine.h"

#include "Console.h"
#include "PasswordSource.h"

#include <QCoreApplication>

namespace arkelo::cli {
namespace {

// Made when asked for, so that its description comes in the language chosen at start.
QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QCoreApplication::translate("CommandLine", "Show this help."));
}

QString optionLabel(const QCommandLineOption &option)
{
    QStringList forms;
    for (const QString &name : option.names())
        forms << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString label = forms.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        label += QLatin1Char(' ') + option.valueName();
    return label;
}

} // namespace

CommandLine::CommandLine(const QString &synopsis, const QString &description)
    : m_synopsis(synopsis)
    , m_description(description)
{
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    addOption(helpOption());
}

void CommandLine::addOption(const QCommandLineOption &option)
{
    m_options.push_back(option);
    m_parser.addOption(option);
}

void CommandLine::addPasswordOption()
{
    addOption(PasswordFileOption());
}

QString CommandLine::helpText() const
{
    QString text = QCoreApplication::translate("CommandLine", "Usage: lkbx %1\n\n%2\n\nOptions:\n").arg(m_synopsis, m_description);
    qsizetype width = 0;
    for (const QCommandLineOption &option : m_options)
        width = qMax(width, optionLabel(option).size());
    for (const QCommandLineOption &option : m_options)
        text += QStringLiteral("  %1  %2\n").arg(optionLabel(option), -static_cast<int>(width)).arg(option.description());
    return text;
}

bool CommandLine::parse(const QStringList &arguments, int minPositional, int maxPositional)
{
    // QCommandLineParser takes the program's name first.
    if (!m_parser.parse(QStringList{QStringLiteral("lkbx")} + arguments)) {
        for (const QString &name : m_parser.unknownOptionNames()) {
            if (name == QLatin1String("password") || name == QLatin1String("p"))
                throw UsageError(QCoreApplication::translate("CommandLine",
                                                             "a password is never taken from an argument, where other "
                                                             "users could read it; use --password-file FILE, the "
                                                             "environment variable LKBX_PASSWORD or the prompt"));
        }
        throw UsageError(m_parser.errorText() + QCoreApplication::translate("CommandLine", " (see lkbx %1 --help)").arg(m_synopsis.section(QLatin1Char(' '), 0, 0)));
    }
    if (m_parser.isSet(QStringLiteral("help"))) {
        PrintLine(helpText().trimmed());
        return false;
    }
    const qsizetype count = m_parser.positionalArguments().size();
    if (count < minPositional || (maxPositional >= 0 && count > maxPositional))
        throw UsageError(QCoreApplication::translate("CommandLine", "usage: lkbx %1").arg(m_synopsis));
    return true;
}

} // namespace arkelo::cli
