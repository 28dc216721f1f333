/*
 * Translates whatever exception is being handled into an error value, and converts file names to
 * the bytes that file calls take.
 */
#include "EngineErrors.h"

#include "core/crypto/AES.h"
#include "core/file/Stream.h"

#include <QFile>

#include <new>
#include <system_error>

namespace arkelo {

std::string LocalPath(const QString &path)
{
    // QString::toStdString would give UTF-8 regardless of the platform; encodeName applies Qt's
    // encoding for file names.
    return QFile::encodeName(path).toStdString();
}

ArchiveError ErrorFromCurrentException()
{
    try {
        // Rethrows the exception being handled so that the handlers below can sort it by type;
        // with none in flight this would end the program. The handlers are tried from the top, so
        // std::bad_alloc and std::system_error, which a std::thread that cannot start throws, must
        // stand before their base std::exception.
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

} // namespace arkelo
