#include "PasswordSource.h"

#include "Console.h"
#include "Terminal.h"

#include <QFile>

#include <cstring>

namespace arkelo::cli {
namespace {

const QString PasswordFileName = QStringLiteral("password-file");
constexpr char PasswordVariable[] = "LKBX_PASSWORD";

void wipe(QByteArray &bytes)
{
    std::memset(bytes.data(), 0, static_cast<size_t>(bytes.size()));
}

QString readPasswordFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UsageError(QStringLiteral("cannot read the password file \"%1\": %2").arg(ShownName(path), ShownName(file.errorString())));
    // A password has at most 16 characters; a few hundred bytes hold any first line.
    QByteArray bytes = file.read(1024);
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0)
        bytes.truncate(end);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    QString text = QString::fromUtf8(bytes);
    wipe(bytes);
    return text;
}

QString promptOnTerminal(const QString &prompt)
{
    std::optional<QString> line = ReadTerminalLine(prompt, true);
    if (!line)
        throw UsageError(QStringLiteral("no password: give --password-file FILE, set %1, or run lkbx on a terminal")
                             .arg(QLatin1String(PasswordVariable)));
    return std::move(*line);
}

void checkRules(const QString &text)
{
    if (text.isEmpty())
        throw UsageError(QStringLiteral("the password cannot be empty"));
    if (text.size() > Password::MaxLength)
        throw UsageError(QStringLiteral("the password is longer than %1 characters").arg(Password::MaxLength));
}

} // namespace

Password::~Password()
{
    m_text.fill(QChar(0));
}

QCommandLineOption PasswordFileOption()
{
    return QCommandLineOption(PasswordFileName, QStringLiteral("Read the password from the first line of FILE."),
                              QStringLiteral("FILE"));
}

Password ReadPassword(const QCommandLineParser &parser, PasswordUse use)
{
    if (parser.isSet(PasswordFileName)) {
        Password password(readPasswordFile(parser.value(PasswordFileName)));
        checkRules(password.text());
        return password;
    }
    if (qEnvironmentVariableIsSet(PasswordVariable)) {
        Password password(qEnvironmentVariable(PasswordVariable));
        checkRules(password.text());
        return password;
    }
    Password password(promptOnTerminal(QStringLiteral("Password: ")));
    checkRules(password.text());
    if (use == PasswordUse::NewArchive) {
        const Password confirmation(promptOnTerminal(QStringLiteral("Confirm password: ")));
        if (confirmation.text() != password.text())
            throw UsageError(QStringLiteral("the password and its confirmation differ"));
    }
    return password;
}

} // namespace arkelo::cli
