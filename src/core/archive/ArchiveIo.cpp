#include "ArchiveIo.h"

#include "core/crypto/AES.h"

#include <QFile>

#include <new>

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
    }
}

} // namespace arkelo::archive_detail
