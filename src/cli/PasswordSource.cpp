/*
 * Finds a password in the first source given (file option, environment variable, terminal) and
 * returns it as a Password. ReadPassword and ReadNewPassword differ in their PasswordSources and
 * in when they ask twice; readFrom does the work for both. The bytes from each source pass through
 * decodePassword, which turns UTF-8 into text, and then through checkRules, which sets the length
 * limits.
 */
#include "PasswordSource.h"

#include "Console.h"
#include "Terminal.h"

#include "core/crypto/KeyRules.h"

#include <QCoreApplication>
#include <QFile>

#include <cstring>

namespace arkelo::cli {
namespace {

// Where one password is read from, in order.
struct PasswordSources {
    QString what;
    // Must equal the name of the option that PasswordFileOption or NewPasswordFileOption declares,
    // without the dashes, since readFrom looks it up in the parser by this text.
    QString fileOption;
    const char *variable;
    QString prompt;
    // Used only when readFrom is told to confirm, and then only on the terminal.
    QString confirmation;
};

// Made when asked for, so that their texts come in the language chosen at start.
PasswordSources currentSources()
{
    return {QCoreApplication::translate("PasswordSource", "password"), QStringLiteral("password-file"), "LKBX_PASSWORD",
            QCoreApplication::translate("PasswordSource", "Password (1 to %1 characters): ").arg(MaxPasswordLength),
            QCoreApplication::translate("PasswordSource", "Confirm password: ")};
}

PasswordSources newSources()
{
    return {QCoreApplication::translate("PasswordSource", "new password"), QStringLiteral("new-password-file"),
            "LKBX_NEW_PASSWORD",
            QCoreApplication::translate("PasswordSource", "New password (1 to %1 characters): ").arg(MaxPasswordLength),
            QCoreApplication::translate("PasswordSource", "Confirm the new password: ")};
}

void wipe(QByteArray &bytes)
{
    std::memset(bytes.data(), 0, static_cast<size_t>(bytes.size()));
}

// The password the bytes spell, which are wiped. Bytes that are not UTF-8 are refused
// rather than read with stand-ins, which would let other bytes open the same archive.
QString decodePassword(QByteArray &bytes, const QString &source)
{
    std::optional<std::u16string> units = PasswordFromUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    // Wiped before the result is tested, so that the refusal below, which leaves by an exception,
    // has cleared them too.
    wipe(bytes);
    if (!units)
        throw UsageError(QCoreApplication::translate("PasswordSource", "the password from %1 is not valid UTF-8 text; type it as UTF-8 or choose another").arg(source));
    QString text = QString::fromStdU16String(*units);
    std::fill(units->begin(), units->end(), u'\0');
    return text;
}

QString readPasswordFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError(QCoreApplication::translate("PasswordSource", "cannot read the password file \"%1\": %2").arg(ShownName(path), ShownName(file.errorString())));
    // A password has at most 16 characters; a few hundred bytes hold any first line.
    QByteArray bytes = file.read(1024);
    // A file without a line break is taken whole. With Windows line ends the carriage return is
    // left over and goes next: "abc\r\ndef" becomes "abc\r", then "abc". An empty first line gives
    // an empty password, which checkRules refuses.
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0)
        bytes.truncate(end);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return decodePassword(bytes, QCoreApplication::translate("PasswordSource", "the password file"));
}

QString readPasswordVariable(const char *variable)
{
    QByteArray bytes = qgetenv(variable);
    return decodePassword(bytes, QLatin1String(variable));
}

QString promptOnTerminal(const QString &prompt, const PasswordSources &sources)
{
    std::optional<QByteArray> line = ReadTerminalBytes(prompt, true);
    // No line means there was no terminal to ask on. The file option and the variable were found
    // unset before this, so the message names all three ways.
    if (!line)
        throw UsageError(QCoreApplication::translate("PasswordSource", "no %1: give --%2 FILE, set %3, or run lkbx on a terminal")
                             .arg(sources.what, sources.fileOption, QLatin1String(sources.variable)));
    return decodePassword(*line, QCoreApplication::translate("PasswordSource", "the terminal"));
}

void checkRules(const QString &text)
{
    if (text.isEmpty())
        throw UsageError(QCoreApplication::translate("PasswordSource", "the password cannot be empty"));
    // The size counts UTF-16 units, not visible characters: one outside the Basic Multilingual
    // Plane takes two, so eight emoji of that sort make 16 and pass, while nine make 18 and are
    // refused.
    if (text.size() > Password::MaxLength)
        throw UsageError(QCoreApplication::translate("PasswordSource", "the password is longer than %1 characters; nothing is cut from it").arg(Password::MaxLength));
}

} // namespace

Password::~Password()
{
    m_text.fill(QChar(0));
}

QCommandLineOption PasswordFileOption()
{
    return QCommandLineOption(QStringLiteral("password-file"), QCoreApplication::translate("PasswordSource", "Read the password from the first line of FILE."),
                              QStringLiteral("FILE"));
}

QCommandLineOption NewPasswordFileOption()
{
    return QCommandLineOption(QStringLiteral("new-password-file"), QCoreApplication::translate("PasswordSource", "Read the new password from the first line of FILE."),
                              QStringLiteral("FILE"));
}

namespace {

// The first source that is set decides alone: if its password is unreadable or breaks the rules,
// this throws and does not try the next one. Only typed passwords are confirmed.
Password readFrom(const QCommandLineParser &parser, const PasswordSources &sources, bool confirm)
{
    if (parser.isSet(sources.fileOption)) {
        // Held in a Password before the rules are checked, so that its destructor clears the text
        // when checkRules throws.
        Password password(readPasswordFile(parser.value(sources.fileOption)));
        checkRules(password.text());
        return password;
    }
    // A variable that is set but empty counts as given: it ends in the error for an empty
    // password, not in a prompt.
    if (qEnvironmentVariableIsSet(sources.variable)) {
        Password password(readPasswordVariable(sources.variable));
        checkRules(password.text());
        return password;
    }
    Password password(promptOnTerminal(sources.prompt, sources));
    checkRules(password.text());
    if (confirm) {
        const Password confirmation(promptOnTerminal(sources.confirmation, sources));
        if (confirmation.text() != password.text())
            throw UsageError(QCoreApplication::translate("PasswordSource", "the %1 and its confirmation differ").arg(sources.what));
    }
    return password;
}

} // namespace

Password ReadPassword(const QCommandLineParser &parser, PasswordUse use)
{
    return readFrom(parser, currentSources(), use == PasswordUse::NewArchive);
}

Password ReadNewPassword(const QCommandLineParser &parser)
{
    return readFrom(parser, newSources(), true);
}

} // namespace arkelo::cli
