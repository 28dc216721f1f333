#include "CommandLine.h"

#include "Console.h"
#include "PasswordSource.h"

namespace arkelo::cli {
namespace {

const QCommandLineOption HelpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
const QCommandLineOption QuietOption({QStringLiteral("q"), QStringLiteral("quiet")},
                                     QStringLiteral("Show no progress and no notes; warnings and errors still show."));
const QCommandLineOption VerboseOption({QStringLiteral("v"), QStringLiteral("verbose")},
                                       QStringLiteral("Write a line on stderr for each item done."));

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

// `text` in lines of at most `width` columns, each after `indent` spaces but the first
// (which follows what the caller wrote before it). A blank line parts paragraphs; a single
// line break is a space.
QString wrapped(const QString &text, qsizetype width, qsizetype indent)
{
    QStringList paragraphs;
    for (const QString &paragraph : text.split(QStringLiteral("\n\n"))) {
        QString lines, line;
        for (const QString &word : paragraph.simplified().split(u' ', Qt::SkipEmptyParts)) {
            if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
                lines += line + u'\n' + QString(indent, u' ');
                line.clear();
            }
            line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        }
        paragraphs << lines + line;
    }
    return paragraphs.join(QStringLiteral("\n\n") + QString(indent, u' '));
}

} // namespace

CommandLine::CommandLine(const QString &synopsis, const QString &description)
    : m_synopsis(synopsis)
    , m_description(description)
{
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    for (const QCommandLineOption *option : {&QuietOption, &VerboseOption, &HelpOption})
        m_parser.addOption(*option);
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
    constexpr qsizetype LineWidth = 79;
    QString text = QStringLiteral("Usage: lkbx %1\n\n%2\n\nOptions:\n").arg(m_synopsis, wrapped(m_description, LineWidth, 0));
    // The command's own options first, then those of every command.
    std::vector<QCommandLineOption> options = m_options;
    options.insert(options.end(), {QuietOption, VerboseOption, HelpOption});
    qsizetype width = 0;
    for (const QCommandLineOption &option : options)
        width = qMax(width, optionLabel(option).size());
    for (const QCommandLineOption &option : options)
        text += QStringLiteral("  %1  %2\n")
                    .arg(optionLabel(option), -static_cast<int>(width))
                    .arg(wrapped(option.description(), LineWidth, width + 4));
    return text;
}

bool CommandLine::parse(const QStringList &arguments, int minPositional, int maxPositional)
{
    // QCommandLineParser takes the program's name first.
    if (!m_parser.parse(QStringList{QStringLiteral("lkbx")} + arguments)) {
        for (const QString &name : m_parser.unknownOptionNames()) {
            if (name == QLatin1String("password") || name == QLatin1String("p"))
                throw UsageError(QStringLiteral("a password is never taken from an argument, where other users could "
                                                "read it; use --password-file FILE, the environment variable "
                                                "LKBX_PASSWORD or the prompt"));
        }
        throw UsageError(m_parser.errorText() + QStringLiteral(" (see lkbx %1 --help)").arg(m_synopsis.section(QLatin1Char(' '), 0, 0)));
    }
    if (m_parser.isSet(HelpOption)) {
        PrintLine(helpText().trimmed());
        return false;
    }
    if (m_parser.isSet(QuietOption) && m_parser.isSet(VerboseOption))
        throw UsageError(QStringLiteral("-q and -v exclude each other"));
    SetVerbosity(m_parser.isSet(QuietOption)     ? Verbosity::Quiet
                 : m_parser.isSet(VerboseOption) ? Verbosity::Verbose
                                                 : Verbosity::Normal);
    const qsizetype count = m_parser.positionalArguments().size();
    if (count < minPositional || (maxPositional >= 0 && count > maxPositional))
        throw UsageError(QStringLiteral("usage: lkbx %1").arg(m_synopsis));
    return true;
}

} // namespace arkelo::cli
