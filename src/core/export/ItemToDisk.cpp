/*
 * Decrypts one item into a pending output file, reporting failures in the returned result rather
 * than throwing. DecryptItemToOutput only fills the file it is given. DecryptItemToFile creates
 * one, fills it through the former and commits it.
 */
#include "ItemToDisk.h"

#include "DiskEntry.h"
#include "core/archive/EngineErrors.h"

namespace arkelo {

ContentDecryption DecryptItemToOutput(const ArchiveRef &archive, PendingOutputFile &output,
                                      const TFileInfo &info, const ContentProgress &progress)
{
    ContentDecryption result;
    try {
        const FileStream file(LocalPath(archive.fileName), FileStream::Mode::ReadOnly);
        result = DecryptItemContent(file, output.stream(), *archive.keys, info, progress);
    } catch (...) {
        result.error = ErrorFromCurrentException();
    }
    return result;
}

ContentDecryption DecryptItemToFile(const ArchiveRef &archive, const QString &outputFileName,
                                    const TFileInfo &info, const ContentProgress &progress)
{
    ContentDecryption result;
    try {
        // The caller chose the output; its choice must still not replace what is being read.
        const DiskEntry existing = LookUpDiskEntry(outputFileName);
        // IdentityOfFile follows links, so an archive opened through a link is still recognised by
        // its target. An output that is itself a link to the archive passes, since only the link
        // gets replaced.
        if (existing.exists() && existing.identity == IdentityOfFile(archive.fileName))
            Fail(ArchiveErrorCode::FileSystem, QStringLiteral("\"%1\" is the archive being decrypted").arg(outputFileName));
        PendingOutputFile output(outputFileName);
        result = DecryptItemToOutput(archive, output, info, progress);
        // Uncommitted, the file is removed when `output` goes out of scope.
        if (result.ok())
            output.commit();
    } catch (...) {
        result.error = ErrorFromCurrentException();
    }
    return result;
}

} // namespace arkelo
