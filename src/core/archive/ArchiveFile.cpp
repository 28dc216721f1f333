/*
 * Creates a new archive and tests an existing one's header against a set of keys. Creation encodes
 * the root's name first, writes header and node table to a hidden neighbour of the target, takes
 * the writer lock of an archive already there, and only then renames the new file into place and
 * fills the tree. The password tests share one digest comparison. Inside the try blocks a failure
 * travels as an exception and becomes an ArchiveError at the catch.
 */
#include "ArchiveFile.h"

#include "ArchiveChange.h"
#include "EngineErrors.h"
#include "ArchiveJournal.h"
#include "NameRules.h"
#include "NodeName.h"
#include "NodeTable.h"
#include "core/file/FileCalls.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace arkelo {


namespace {

std::array<char16_t, 32> digestUnits(const ArchiveKeys &keys)
{
    std::array<char16_t, 32> units{};
    std::copy(keys.digest().begin(), keys.digest().end(), units.begin());
    return units;
}

char16_t upperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - (u'a' - u'A')) : c;
}

// The stored digest ends at its first zero unit, or at 32. The expected one counts as 32 units, so
// a stored digest of 31 units is refused before a single unit is compared. Only ASCII letters are
// folded: a stored "3f" matches "3F".
bool digestMatches(const TArchiveHeader &header, const ArchiveKeys &keys)
{
    const std::array<char16_t, 32> expected = digestUnits(keys);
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

namespace {

// A new, hidden name beside `path` for the archive while it is being written.
std::unique_ptr<FileStream> createTemporaryBeside(const std::string &path, std::string &temporaryPath)
{
    // The name stays in the target's own folder, so that the later rename does not have to cross
    // file systems.
    const std::filesystem::path target(path);
    for (int attempt = 0;; ++attempt) {
        std::string name(1, '.');
        name.append(target.filename().string()).append(".new-");
        name.append(QByteArray::number(QRandomGenerator::global()->generate(), 16).toStdString());
        temporaryPath = (target.parent_path() / name).string();
        try {
            return std::make_unique<FileStream>(temporaryPath, FileStream::Mode::CreateNew);
        } catch (const EFileError &e) {
            // EEXIST means the random name is taken, and the loop draws another. Attempts 0 to 10
            // make eleven tries at most; a different error leaves at once.
            if (e.errorNumber() != EEXIST || attempt == 10)
                throw;
        }
    }
}

} // namespace

ArchiveError CreateArchive(const ArchiveRef &archive, ArchiveTree &tree, ExistingFile existing, const LockWait &wait)
{
    const QString &archiveFileName = archive.fileName;
    // The name is encoded before the disk is looked at, so a name that cannot be stored returns
    // with files and tree as they were.
    TFileInfo root = NewRootRecord();
    const QString rootName = FileNameWithoutFolder(archiveFileName);
    if (ArchiveError error = EncodeNodeName(rootName, root, *archive.keys))
        return error;

    const std::string path = LocalPath(archiveFileName);
    const QFileInfo present(archiveFileName);
    // The link test comes first because exists() and isFile() follow a link: one that leads
    // nowhere would pass as a free path, one to a regular file as that file.
    if (present.isSymLink() || (present.exists() && !present.isFile()))
        return MakeArchiveError(ArchiveErrorCode::FileSystem,
                                QStringLiteral("\"%1\" exists and is not a regular file; it is left alone").arg(archiveFileName));
    if (existing == ExistingFile::Refuse && present.exists())
        return MakeArchiveError(ArchiveErrorCode::FileSystem, QStringLiteral("\"%1\" already exists").arg(archiveFileName));

    // The archive is written whole under a temporary name and then renamed into place: an
    // existing file is replaced only by a complete archive, and a crash leaves no half one.
    std::string temporaryPath;
    try {
        uint32_t fingerprint = 0;
        {
            // The stream lives only in this inner block and is gone before the rename. The
            // fingerprint is declared outside because the tree needs it afterwards.
            std::unique_ptr<FileStream> file = createTemporaryBeside(path, temporaryPath);
            TArchiveHeader header = NewArchiveHeader(digestUnits(*archive.keys));
            // NewArchiveHeader leaves the count at 0; the root record written below is the first
            // node.
            header.NodeCount = 1;
            uint8_t raw[ArchiveHeaderSize];
            SerializeHeader(header, std::span<uint8_t, ArchiveHeaderSize>(raw));
            file->writeBuffer(raw, ArchiveHeaderSize);
            // A buffer of 1024 zeroed slots, with the root in the first. At 680 bytes a slot, the
            // 20000 slots take 20 writes: 19 full ones and a last one of 544 slots.
            std::vector<uint8_t> slots(static_cast<size_t>(1024 * FileInfoSize));
            SerializeFileInfo(root, std::span<uint8_t, FileInfoSize>(slots.data(), FileInfoSize));
            for (int64_t left = NodeTableAreaSize; left > 0;) {
                const int64_t n = std::min<int64_t>(left, static_cast<int64_t>(slots.size()));
                file->writeBuffer(slots.data(), n);
                // True in the first pass only. The root is wiped from the buffer once written;
                // otherwise it would appear again in every 1024th slot.
                if (left == NodeTableAreaSize)
                    std::fill_n(slots.begin(), FileInfoSize, uint8_t(0));
                left -= n;
            }
            // The contents must be durable before the rename, or a power loss could leave the
            // final name on an incomplete file.
            file->flush();
            fingerprint = ReadTableFingerprint(*file);
        }
        // An archive replaced is held as a writer holds it, its crashed change rolled back,
        // so that the old one is whole should the replacement fail. A journal without an
        // archive is stale.
        std::optional<ArchiveReplacement> replaced;
        if (QFileInfo::exists(archiveFileName)) {
            // Thrown rather than returned, so that the catch below removes the temporary file. The
            // lock taken here is held by `replaced` until the try block ends, past the rename and
            // the directory sync.
            if (ArchiveError error = replaced.emplace(archiveFileName).begin(wait))
                throw ArchiveFailure{error};
        } else {
            RemoveFile(JournalPathOf(path));
        }
        RenameFile(temporaryPath, path, existing == ExistingFile::Replace);
        // An empty path tells the catch below that there is no temporary file left to remove. An
        // error from here on is still returned, though the new archive already stands under its
        // name.
        temporaryPath.clear();
        // The rename is an entry in the folder, so the folder has to be synced as well. A bare
        // file name has an empty parent path, which stands for the current folder, ".".
        SyncDirectory(std::filesystem::path(path).parent_path().empty() ? std::string(".")
                                                                        : std::filesystem::path(path).parent_path().string());
        // The tree is rebuilt only now that the file is in place. It takes the fingerprint read
        // from the written table, so that it describes the same table as the disk.
        tree.clear();
        tree.addNode(nullptr, rootName, root);
        tree.setTableFingerprint(fingerprint);
        return {};
    } catch (...) {
        ArchiveError error = ErrorFromCurrentException();
        if (!temporaryPath.empty()) {
            try {
                RemoveFile(temporaryPath);
            } catch (...) {
                // The temporary file is hidden and harmless; the error that matters is above.
            }
        }
        // From the try block on, a failure leaves the tree empty; the refusals before it leave it
        // untouched.
        tree.clear();
        return error;
    }
}

bool CheckArchivePassword(const ArchiveRef &archive)
{
    TArchiveHeader header{};
    // An ArchiveError converts to true when there is an error, so this is the failure path. Size
    // and signature are not looked at: a 272-byte file with the right digest passes here, while
    // CheckArchiveHeader refuses it as too short.
    if (ReadArchiveHeader(archive.fileName, header))
        return false;
    return digestMatches(header, *archive.keys);
}

ArchiveError CheckArchiveHeader(const ArchiveRef &archive)
{
    const QString &archiveFileName = archive.fileName;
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
        return ErrorFromCurrentException();
    }
    // The digest decides alone. The signature is consulted only after a mismatch, to tell a wrong
    // password from a file that is no archive.
    if (digestMatches(header, *archive.keys))
        return {};
    if (!HasArchiveSignature(header))
        return MakeArchiveError(ArchiveErrorCode::NotAnArchive, QStringLiteral("neither its signature nor its password digest is an archive's"));
    return MakeArchiveError(ArchiveErrorCode::WrongPassword, QStringLiteral("wrong password"));
}

// `header` is assigned only after a full read, so on an error it keeps what the caller had in it.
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
        return ErrorFromCurrentException();
    }
}

} // namespace arkelo
