#pragma once

// One command's command line: its usage text, its options, `--help`, and the check of the
// positional arguments. Wrong input throws CommandFailure with ExitFailure.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <vector>

namespace arkelo::cli {

class CommandLine {
public:
    // `synopsis` follows "lkbx", e.g. "add ARCHIVE FILE... [--to PATH]". The description and
    // the options' are paragraphs parted by a blank line; the help wraps them to the
    // terminal's usual 80 columns, a single line break counting as a space. Every command
    // also takes -h, -q and -v.
    CommandLine(const QString &synopsis, const QString &description);

    void addOption(const QCommandLineOption &option);
    // --password-file, for commands that open or create an archive.
    void addPasswordOption();

    // Parses the arguments that follow the command's name. False when --help was given (the
    // help is then printed on stdout); throws on an unknown option or when the number of
    // positional arguments lies outside [minPositional, maxPositional] (-1: no limit).
    bool parse(const QStringList &arguments, int minPositional, int maxPositional);

    const QCommandLineParser &parser() const { return m_parser; }
    QStringList positional() const { return m_parser.positionalArguments(); }
    bool isSet(const QString &name) const { return m_parser.isSet(name); }
    QString value(const QString &name) const { return m_parser.value(name); }

    QString helpText() const;

private:
    QString m_synopsis;
    QString m_description;
    std::vector<QCommandLineOption> m_options;
    QCommandLineParser m_parser;
};

} // namespace arkelo::cli
