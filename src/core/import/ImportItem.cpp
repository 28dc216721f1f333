#include "ImportItem.h"

namespace arkelo {

bool IsFileOnlyFailure(ArchiveErrorCode code)
{
    return code == ArchiveErrorCode::PhotoUndecodable || code == ArchiveErrorCode::MediaPackMissing
        || code == ArchiveErrorCode::MediaUnreadable;
}

ItemImporter::ItemImporter(const QString &password, const ImportSettings &settings)
    : m_password(password.constData(), password.size())
    , m_settings(settings)
    , m_content(password)
{
}

ArchiveError ItemImporter::EncryptFromFile256(FileStream &archive, const QString &sourcePath, TFileInfo &info,
                                              const ContentProgress &progress)
{
    return m_content.append(archive, sourcePath, info, progress);
}

} // namespace arkelo
