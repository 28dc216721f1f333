#include "ItemToDisk.h"

#include "DiskEntry.h"
#include "core/archive/EngineErrors.h"

namespace arkelo {

ContentDecryption DecryptItemToOutput(const QString &archiveFileName, const QString &password, PendingOutputFile &output,
                                      const TFileInfo &info, const ContentProgress &progress)
{
    ContentDecryption result;
    try {
        const FileStream archive(LocalPath(archiveFileName), FileStream::Mode::ReadOnly);
        result = DecryptItemContent(archive, output.stream(), password, info, progress);
    } catch (...) {
        result.error = ErrorFromCurrentException();
    }
    return result;
}

ContentDecryption DecryptItemToFile(const QString &archiveFileName, const QString &password, const QString &outputFileName,
                                    const TFileInfo &info, const ContentProgress &progress)
{
    ContentDecryption result;
    try {
        // The caller chose the output; its choice must still not replace what is being read.
        const DiskEntry existing = LookUpDiskEntry(outputFileName);
        if (existing.exists() && existing.identity == IdentityOfFile(archiveFileName))
            Fail(ArchiveErrorCode::FileSystem, QStringLiteral("\"%1\" is the archive being decrypted").arg(outputFileName));
        PendingOutputFile output(outputFileName);
        result = DecryptItemToOutput(archiveFileName, password, output, info, progress);
        if (result.ok())
            output.commit();
    } catch (...) {
        result.error = ErrorFromCurrentException();
    }
    return result;
}

} // namespace arkelo
