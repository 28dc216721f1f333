#include "PasswordSource.h"

#include "Console.h"
#include "Terminal.h"

#include "core/crypto/KeyRules.h"

#include <QCoreApplication>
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

// The password the bytes spell, which are wiped. Bytes that are not UTF-8 are refused
// rather than read with stand-ins, which would let other bytes open the same archive.
QString decodePassword(QByteArray &bytes, const QString &source)
{
    std::optional<std::u16string> units = PasswordFromUtf8(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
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
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0)
        bytes.truncate(end);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return decodePassword(bytes, QCoreApplication::translate("PasswordSource", "the password file"));
}

QString readPasswordVariable()
{
    QByteArray bytes = qgetenv(PasswordVariable);
    return decodePassword(bytes, QLatin1String(PasswordVariable));
}

QString promptOnTerminal(const QString &prompt)
{
    std::optional<QByteArray> line = ReadTerminalBytes(prompt, true);
    if (!line)
        throw UsageError(QCoreApplication::translate("PasswordSource", "no password: give --password-file FILE, set %1, or run lkbx on a terminal")
                             .arg(QLatin1String(PasswordVariable)));
    return decodePassword(*line, QCoreApplication::translate("PasswordSource", "the terminal"));
}

void checkRules(const QString &text)
{
    if (text.isEmpty())
        throw UsageError(QCoreApplication::translate("PasswordSource", "the password cannot be empty"));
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
    return QCommandLineOption(PasswordFileName, QCoreApplication::translate("PasswordSource", "Read the password from the first line of FILE."),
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
        Password password(readPasswordVariable());
        checkRules(password.text());
        return password;
    }
    Password password(promptOnTerminal(QCoreApplication::translate("PasswordSource", "Password (1 to %1 characters): ").arg(Password::MaxLength)));
    checkRules(password.text());
    if (use == PasswordUse::NewArchive) {
        const Password confirmation(promptOnTerminal(QCoreApplication::translate("PasswordSource", "Confirm password: ")));
        if (confirmation.text() != password.text())
            throw UsageError(QCoreApplication::translate("PasswordSource", "the password and its confirmation differ"));
    }
    return password;
}

} // namespace arkelo::cli
