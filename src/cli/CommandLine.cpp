#include "CommandLine.h"

#include "Console.h"
#include "PasswordSource.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

namespace arkelo::cli {
namespace {

// Made when asked for, so that their descriptions come in the language chosen at start.
QCommandLineOption helpOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")}, QCoreApplication::translate("CommandLine", "Show this help."));
}

QCommandLineOption quietOption()
{
    return QCommandLineOption({QStringLiteral("q"), QStringLiteral("quiet")},
                              QCoreApplication::translate("CommandLine", "Show no progress and no notes; warnings and errors still show."));
}

QCommandLineOption verboseOption()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("verbose")},
                              QCoreApplication::translate("CommandLine", "Write a line on stderr for each item done."));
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

// Columns a character takes on a terminal: the CJK ideographs, kana, Hangul and full-width
// forms take two.
qsizetype columnsOf(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3)
                   || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
                   || (u >= 0xFFE0 && u <= 0xFFE6)
               ? 2
               : 1;
}

qsizetype columnsOf(const QString &text)
{
    qsizetype columns = 0;
    for (const QChar c : text)
        columns += columnsOf(c);
    return columns;
}

// `text` in lines of at most `width` columns, each after `indent` spaces but the first
// (which follows what the caller wrote before it). A blank line parts paragraphs; a single
// line break is a space. A line may break at a space or beside a wide character, which is
// how Chinese runs without spaces.
QString wrapped(const QString &text, qsizetype width, qsizetype indent)
{
    QStringList paragraphs;
    for (const QString &paragraph : text.split(QStringLiteral("\n\n"))) {
        // The pieces a line may break between, each with whether a space comes before it.
        std::vector<std::pair<QString, bool>> pieces;
        bool spaceBefore = false;
        for (qsizetype i = 0; i < paragraph.size(); ++i) {
            const QChar c = paragraph[i];
            // A line break beside a wide character joins without a space, as Chinese does.
            if (c == u'\n' && ((i > 0 && columnsOf(paragraph[i - 1]) == 2)
                                || (i + 1 < paragraph.size() && columnsOf(paragraph[i + 1]) == 2)))
                continue;
            if (c.isSpace()) {
                spaceBefore = true;
                continue;
            }
            if (pieces.empty() || spaceBefore || columnsOf(c) == 2 || columnsOf(pieces.back().first.back()) == 2)
                pieces.emplace_back(QString(), spaceBefore);
            pieces.back().first += c;
            spaceBefore = false;
        }
        QString lines, line;
        qsizetype lineColumns = 0;
        for (const auto &[piece, spaced] : pieces) {
            const qsizetype gap = spaced && !line.isEmpty() ? 1 : 0;
            if (!line.isEmpty() && indent + lineColumns + gap + columnsOf(piece) > width) {
                lines += line + u'\n' + QString(indent, u' ');
                line.clear();
                lineColumns = 0;
            } else if (gap) {
                line += u' ';
                lineColumns += 1;
            }
            line += piece;
            lineColumns += columnsOf(piece);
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
    for (const QCommandLineOption &option : {quietOption(), verboseOption(), helpOption()})
        m_parser.addOption(option);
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
    QString text = QCoreApplication::translate("CommandLine", "Usage: lkbx %1\n\n%2\n\nOptions:\n")
                       .arg(m_synopsis, wrapped(m_description, LineWidth, 0));
    // The command's own options first, then those of every command.
    std::vector<QCommandLineOption> options = m_options;
    options.insert(options.end(), {quietOption(), verboseOption(), helpOption()});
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
    if (m_parser.isSet(QStringLiteral("q")) && m_parser.isSet(QStringLiteral("v")))
        throw UsageError(QCoreApplication::translate("CommandLine", "-q and -v exclude each other"));
    SetVerbosity(m_parser.isSet(QStringLiteral("q"))   ? Verbosity::Quiet
                 : m_parser.isSet(QStringLiteral("v")) ? Verbosity::Verbose
                                                       : Verbosity::Normal);
    const qsizetype count = m_parser.positionalArguments().size();
    if (count < minPositional || (maxPositional >= 0 && count > maxPositional))
        throw UsageError(QCoreApplication::translate("CommandLine", "usage: lkbx %1").arg(m_synopsis));
    return true;
}

} // namespace arkelo::cli
