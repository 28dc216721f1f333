#include "ArchiveIo.h"

#include "core/crypto/KeyRules.h"

#include <QFile>

#include <new>
#include <system_error>

namespace arkelo::archive_detail {

std::string LocalPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

ArchiveError CurrentExceptionAsError()
{
    try {
        throw;
    } catch (const ArchiveFailure &failure) {
        return failure.error;
    } catch (const EFileError &e) {
        return MakeArchiveError(ArchiveErrorCode::FileSystem, QString::fromLocal8Bit(e.what()));
    } catch (const EReadError &) {
        return MakeArchiveError(ArchiveErrorCode::ShortFile, QStringLiteral("Stream read error"));
    } catch (const EWriteError &) {
        return MakeArchiveError(ArchiveErrorCode::FileSystem, QStringLiteral("Stream write error"));
    } catch (const EAESError &e) {
        return MakeArchiveError(ArchiveErrorCode::DamagedRecord, QString::fromLatin1(e.what()));
    } catch (const std::bad_alloc &) {
        return MakeArchiveError(ArchiveErrorCode::RunTime, QStringLiteral("out of memory"));
    } catch (const std::system_error &e) {
        return MakeArchiveError(ArchiveErrorCode::RunTime, QStringLiteral("the system refused: ") + QString::fromLocal8Bit(e.what()));
    } catch (const std::exception &e) {
        return MakeArchiveError(ArchiveErrorCode::RunTime, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        return MakeArchiveError(ArchiveErrorCode::RunTime, QStringLiteral("unknown exception"));
    }
}

PasswordUnits::PasswordUnits(const QString &password)
    : m_units(reinterpret_cast<const char16_t *>(password.constData()), static_cast<size_t>(password.size()))
{
}

PasswordUnits::~PasswordUnits()
{
    SecureWipe(m_units.data(), m_units.size() * sizeof(char16_t));
}

TAESEncryptSchedule ContentEncryptSchedule(const QString &password)
{
    TAESKey256 key = MakeContentKey(PasswordUnits(password).units());
    const WipeOnExit wipeKey(key);
    return ExpandAesEncryptKey(key);
}

TAESDecryptSchedule ContentDecryptSchedule(const QString &password)
{
    TAESKey256 key = MakeContentKey(PasswordUnits(password).units());
    const WipeOnExit wipeKey(key);
    return ExpandAesDecryptKey(key);
}

void WipeUnsharedString(QString &text)
{
    if (text.isDetached())
        SecureWipe(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
}

} // namespace arkelo::archive_detail
