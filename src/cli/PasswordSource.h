#pragma once

// Where lkbx gets the archive password. Never from an argument: a command line is visible
// to every user of the machine and stays in shell histories. In this order:
//   1. --password-file FILE: the file's first line (its line break removed);
//   2. the environment variable LKBX_PASSWORD;
//   3. a prompt without echo on the controlling terminal (twice for a new archive).
// A new password for an archive that has one comes from --new-password-file FILE, else
// LKBX_NEW_PASSWORD, else a prompt asked twice.

#include "core/archive/ArchiveRef.h"
#include "core/crypto/KeyRules.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>

#include <memory>

namespace arkelo::cli {

// An archive password: 1 to 16 UTF-16 code units, wiped from memory when destroyed.
class Password {
public:
    static constexpr int MaxLength = static_cast<int>(MaxPasswordLength);

    explicit Password(QString text) : m_text(std::move(text)) {}
    ~Password();
    Password(Password &&) noexcept = default;
    Password(const Password &) = delete;
    Password &operator=(const Password &) = delete;

    const QString &text() const { return m_text; }
    std::shared_ptr<const ArchiveKeys> keys() const { return KeysOfPassword(m_text); }

private:
    QString m_text;
};

enum class PasswordUse {
    OpenArchive, // ask once
    NewArchive,  // ask twice on a terminal; the two must be equal
};

QCommandLineOption PasswordFileOption();
QCommandLineOption NewPasswordFileOption();

// Reads the password from the first source that is given. Throws CommandFailure
// (ExitFailure) when there is none, when it is not valid UTF-8, when it is empty or longer
// than 16 characters (never cut), or when the confirmation differs.
Password ReadPassword(const QCommandLineParser &parser, PasswordUse use);

// The new password of a password change, from its own sources, by the same rules.
Password ReadNewPassword(const QCommandLineParser &parser);

} // namespace arkelo::cli
