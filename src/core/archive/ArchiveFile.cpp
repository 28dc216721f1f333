#include "ArchiveFile.h"

#include "ArchiveIo.h"
#include "NameRules.h"
#include "NodeName.h"
#include "NodeTable.h"
#include "core/crypto/PasswordDigest.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace arkelo {

using archive_detail::Fail;
using archive_detail::LocalPath;

namespace {

std::array<char16_t, 32> digestUnits(const QString &password)
{
    const std::string digest = MakePasswordDigest(password.toStdU16String());
    std::array<char16_t, 32> units{};
    std::copy_n(digest.begin(), std::min<size_t>(digest.size(), units.size()), units.begin());
    return units;
}

char16_t upperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

bool digestMatches(const TArchiveHeader &header, const QString &password)
{
    const std::array<char16_t, 32> expected = digestUnits(password);
    size_t stored = 0;
    while (stored < 32 && header.PasswordDigest[stored] != 0)
        ++stored;
    if (stored != expected.size())
        return false;
    for (size_t i = 0; i < stored; ++i)
        if (upperAscii(header.PasswordDigest[i]) != upperAscii(expected[i]))
            return false;
    return true;
}

} // namespace

ArchiveError CreateArchive(const QString &archiveFileName, const QString &password, ArchiveTree &tree, ExistingFile existing)
{
    TFileInfo root = NewRootRecord();
    const QString rootName = FileNameWithoutFolder(archiveFileName);
    if (ArchiveError error = EncodeNodeName(rootName, root, password))
        return error;

    bool created = false;
    try {
        {
            FileStream file(LocalPath(archiveFileName),
                            existing == ExistingFile::Replace ? FileStream::Mode::Create : FileStream::Mode::CreateNew);
            created = true;
            uint8_t raw[ArchiveHeaderSize];
            SerializeHeader(NewArchiveHeader(digestUnits(password)), std::span<uint8_t, ArchiveHeaderSize>(raw));
            file.writeBuffer(raw, ArchiveHeaderSize);
            const std::vector<uint8_t> zeros(static_cast<size_t>(1024 * FileInfoSize));
            for (int64_t left = NodeTableAreaSize; left > 0;) {
                const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(zeros.size()));
                file.writeBuffer(zeros.data(), n);
                left -= n;
            }
        }
        tree.clear();
        tree.addNode(nullptr, rootName, root);
        if (ArchiveError error = SaveNodeTable(tree, archiveFileName))
            throw archive_detail::ArchiveFailure{error};
        return {};
    } catch (...) {
        ArchiveError error = archive_detail::CurrentExceptionAsError();
        if (created)
            QFile::remove(archiveFileName);
        tree.clear();
        return error;
    }
}

bool CheckArchivePassword(const QString &archiveFileName, const QString &password)
{
    TArchiveHeader header{};
    if (ReadArchiveHeader(archiveFileName, header))
        return false;
    return digestMatches(header, password);
}

ArchiveError CheckArchiveHeader(const QString &archiveFileName, const QString &password)
{
    TArchiveHeader header{};
    try {
        const FileStream file(LocalPath(archiveFileName), FileStream::Mode::ReadOnly);
        const int64_t size = file.size();
        if (size < DataStartPosition)
            Fail(ArchiveErrorCode::NotAnArchive,
                 QStringLiteral("the file is %1 bytes long, shorter than the %2 bytes of an empty archive").arg(size).arg(DataStartPosition));
        uint8_t raw[ArchiveHeaderSize];
        if (file.readAt(0, raw, ArchiveHeaderSize) != ArchiveHeaderSize)
            Fail(ArchiveErrorCode::NotAnArchive, QStringLiteral("the header cannot be read"));
        header = ParseHeader(std::span<const uint8_t, ArchiveHeaderSize>(raw));
    } catch (...) {
        return archive_detail::CurrentExceptionAsError();
    }
    if (digestMatches(header, password))
        return {};
    if (!HasArchiveSignature(header))
        return MakeArchiveError(ArchiveErrorCode::NotAnArchive, QStringLiteral("neither its signature nor its password digest is an archive's"));
    return MakeArchiveError(ArchiveErrorCode::WrongPassword, QStringLiteral("wrong password"));
}

ArchiveError ReadArchiveHeader(const QString &archiveFileName, TArchiveHeader &header)
{
    try {
        const FileStream file(LocalPath(archiveFileName), FileStream::Mode::ReadOnly);
        uint8_t raw[ArchiveHeaderSize];
        if (file.readAt(0, raw, ArchiveHeaderSize) != ArchiveHeaderSize)
            Fail(ArchiveErrorCode::ShortFile, QStringLiteral("the file is shorter than the %1-byte header").arg(ArchiveHeaderSize));
        header = ParseHeader(std::span<const uint8_t, ArchiveHeaderSize>(raw));
        return {};
    } catch (...) {
        return archive_detail::CurrentExceptionAsError();
    }
}

} // namespace arkelo
