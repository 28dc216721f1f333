/*
 * Rewrites an archive under its writer lock, either copying its live regions as they are or
 * enciphering them again with new keys. RewriteArchive loads and checks the old table, plans the
 * new positions, writes header and table, moves the region bytes by one of the two routes and then
 * replaces the old file. The helpers report trouble by throwing, and RewriteArchive turns what
 * they throw into the outcome's error. Deciphering can run on another thread while the caller
 * writes, so the source and the plan stay unchanged once the regions are being moved.
 */
#include "RewriteArchive.h"

#include "ArchiveFile.h"
#include "EngineErrors.h"
#include "ItemTexts.h"
#include "NodeName.h"
#include "NodeTable.h"
#include "RewriteFile.h"
#include "RewritePlan.h"
#include "core/crypto/CipherOnCores.h"
#include "core/crypto/UnitCrc32.h"

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <future>
#include <vector>

namespace arkelo {

namespace {

// A kernel copy between progress reports and cancel checks: well under a second on any disk.
constexpr int64_t CopyPiece = 8 << 20;
// A chunk of blocks and room for a picture blob's 8-byte length before them.
constexpr int64_t BufferSize = ContentChunkSize + 16;

QString hex32(uint32_t value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

bool isSet(const std::atomic<bool> *flag)
{
    // A null flag counts as not set. Relaxed order is enough, since no other data is handed over
    // through the flag.
    return flag && flag->load(std::memory_order_relaxed);
}

[[noreturn]] void failCancelled()
{
    Fail(ArchiveErrorCode::Cancelled, QStringLiteral("cancelled; the archive is left as it was"));
}

// What the rewrite works from: the old file under its writer lock, and its table.
struct Source {
    explicit Source(const FileStream &old) : file(old) {}

    const FileStream &file;
    TArchiveHeader header{};
    std::vector<TFileInfo> records;
    std::vector<QString> names;  // by record
};

[[noreturn]] void failCrc(const Source &source, int record, uint32_t found)
{
    // The three strings go in through one arg call, so a "%3" inside a node's name is not taken
    // for a placeholder. `found` is the finished CRC, already inverted by the caller.
    Fail(ArchiveErrorCode::CrcMismatch,
         QStringLiteral("node %1 (\"%2\"): content CRC-32 %3, recorded %4; the archive is left as it was")
             .arg(record)
             .arg(source.names[static_cast<size_t>(record)], hex32(found),
                  hex32(source.records[static_cast<size_t>(record)].FileCRC32)));
}

// Loads the table with the old keys and refuses what may not be rewritten.
void loadSource(Source &source, const ArchiveRef &archive)
{
    if (ArchiveError error = CheckArchiveHeader(archive))
        throw ArchiveFailure{error};
    ArchiveTree tree;
    const NodeTableLoad load = LoadNodeTable(tree, archive);
    if (!load.ok())
        throw ArchiveFailure{load.error};
    if (load.damage)
        Fail(load.damage.code, QStringLiteral("damaged archive: %1; it is not rewritten, since the damage would be "
                                              "carried on (extract what it holds to keep it)")
                                   .arg(load.damage.message));
    if (load.stoppedAtRecord >= 0)
        Fail(ArchiveErrorCode::DamagedRecord, QStringLiteral("damaged archive: the node table stops at record %1; it is not "
                                                             "rewritten").arg(load.stoppedAtRecord));

    // The tree serves to validate the table and to give the names; the raw header and records are
    // read again here because the new table is built from them.
    uint8_t rawHeader[ArchiveHeaderSize];
    if (source.file.readAt(0, rawHeader, ArchiveHeaderSize) != ArchiveHeaderSize)
        Fail(ArchiveErrorCode::ShortFile, QStringLiteral("the file ends inside the header"));
    source.header = ParseHeader(std::span<const uint8_t, ArchiveHeaderSize>(rawHeader));
    // A negative count becomes 0, so the table size computed from it cannot turn into a huge
    // unsigned number.
    const int32_t count = std::max(RecordCountOf(source.header), 0);
    // The load placed every record, so the count is one it checked against the format's limit.
    if (count != tree.nodeCount())
        Fail(ArchiveErrorCode::DamagedRecord, QStringLiteral("the node table holds %1 records and %2 were placed; "
                                                             "it is not rewritten").arg(count).arg(tree.nodeCount()));
    std::vector<uint8_t> table(static_cast<size_t>(count) * FileInfoSize);
    if (source.file.readAt(NodeTablePosition, table.data(), static_cast<int64_t>(table.size())) != static_cast<int64_t>(table.size()))
        Fail(ArchiveErrorCode::ShortFile, QStringLiteral("the file ends inside the node table"));
    source.records.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        source.records.push_back(ParseFileInfo(std::span<const uint8_t, FileInfoSize>(table.data() + i * FileInfoSize, FileInfoSize)));
    // Names are appended in the tree's pre-order but looked up by record number later, so this
    // relies on both orders being the same.
    for (const ArchiveNode *node : tree.preOrder())
        source.names.push_back(node->name());
}

// The header and node table of the new file; slots past the records are zero.
void writeTable(FileStream &target, const Source &source, const RewritePlan &plan, const ArchiveKeys *newKeys)
{
    TArchiveHeader header = source.header;
    // The rest of the old header is carried over; the digest changes only together with the keys,
    // as the new password has to match it.
    if (newKeys)
        std::copy(newKeys->digest().begin(), newKeys->digest().end(), header.PasswordDigest);
    // The buffer covers everything before the payload area, so one write settles the first
    // DataStartPosition bytes and the regions can follow directly after them.
    std::vector<uint8_t> bytes(static_cast<size_t>(DataStartPosition), 0);
    SerializeHeader(header, std::span<uint8_t, ArchiveHeaderSize>(bytes.data(), ArchiveHeaderSize));
    for (size_t i = 0; i < plan.records.size(); ++i)
        SerializeFileInfo(plan.records[i], std::span<uint8_t, FileInfoSize>(
                                               bytes.data() + NodeTablePosition + static_cast<int64_t>(i) * FileInfoSize, FileInfoSize));
    target.setPosition(0);
    target.writeBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Deciphers every content region of the old file for its CRC-32, on a thread of its own
// while the caller copies. Stops early when `stop` is set.
void checkContents(const Source &source, const RewritePlan &plan, const ArchiveKeys &keys, const std::atomic<bool> &stop)
{
    ChunkPipeline pipeline(ContentChunkSize, 2);
    // A region that several records share is in the plan once, so it is checked once, against the
    // CRC of the first record that points at it.
    for (const RewriteRegion &region : plan.regions) {
        if (region.kind != RewriteRegion::Kind::Content)
            continue;
        const TFileInfo &info = source.records[static_cast<size_t>(region.record)];
        // The running CRC starts with all bits set and is inverted for the comparison, as is usual
        // for CRC-32.
        uint32_t crc = 0xFFFFFFFF;
        int64_t offset = 0;
        // The producer does all the work and the consumer merely accepts each chunk. A return of 0
        // marks the end of the region or a stop.
        pipeline.run(
            [&](uint8_t *buffer) -> int64_t {
                if (offset >= region.length || stop.load(std::memory_order_relaxed))
                    return 0;
                const int64_t length = std::min(ContentChunkSize, region.length - offset);
                if (source.file.readAt(region.from + offset, buffer, length) != length)
                    throw EReadError();
                DecryptBlocksOnCores(keys.contentDecrypt(), buffer, buffer, static_cast<size_t>(length / 16));
                // The region is padded to whole cipher blocks, and the padding is not part of the
                // CRC: with FileSize 20 in a region of 32 bytes, 20 bytes are counted and 12 left
                // out. A chunk wholly past FileSize counts 0 bytes.
                UpdateCrc32(buffer, std::clamp<int64_t>(info.FileSize - offset, 0, length), crc);
                offset += length;
                return length;
            },
            [](uint8_t *, int64_t) { return true; }, false);
        // After a stop the CRC may cover only part of the content, and comparing it would report a
        // mismatch that is not there.
        if (stop.load(std::memory_order_relaxed))
            return;
        if (~crc != info.FileCRC32)
            failCrc(source, region.record, ~crc);
    }
}

// Compaction: runs of regions that lie together are copied by the kernel, whose file system
// may share their extents.
void copyRegions(FileStream &target, const Source &source, const RewritePlan &plan, const ArchiveKeys &keys,
                 const RewriteOptions &options)
{
    // Declared before `check`, and so destroyed after it, because the task holds a reference to
    // it.
    std::atomic<bool> stop{false};
    std::future<void> check;
    if (options.checkCrc)
        check = std::async(std::launch::async, [&] { checkContents(source, plan, keys, stop); });
    // get() rethrows what the check threw and leaves the future invalid, so a later call does
    // nothing.
    auto joinCheck = [&] {
        if (check.valid())
            check.get();
    };
    try {
        int64_t done = 0;
        for (size_t i = 0; i < plan.regions.size();) {
            const int64_t from = plan.regions[i].from;
            const int64_t to = plan.regions[i].to;
            int64_t length = plan.regions[i].length;
            // Comparing the old positions is enough, since the plan lays the regions end to end in
            // the new file. Regions of 160 bytes at 1000 and 320 bytes at 1160 become one run of
            // 480 bytes.
            for (++i; i < plan.regions.size() && plan.regions[i].from == from + length; ++i)
                length += plan.regions[i].length;
            for (int64_t offset = 0; offset < length;) {
                if (isSet(options.progress.cancel))
                    failCancelled();
                // A failed check need not wait for the copy to end.
                if (check.valid() && check.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                    joinCheck();
                const int64_t piece = std::min(CopyPiece, length - offset);
                target.copyRangeFrom(source.file, from + offset, to + offset, piece);
                target.startWriteback(to + offset, piece);
                offset += piece;
                done += piece;
                if (options.progress.onChunk)
                    options.progress.onChunk(done, plan.regionBytes);
            }
        }
        // The copy may be done before the check is; the verdict is awaited here so that a content
        // with a wrong CRC keeps the new file from replacing the archive.
        joinCheck();
    } catch (...) {
        // The task refers to this frame and to the caller's data, so it has to end before the
        // exception leaves. Setting `stop` first keeps the wait short, and wait() instead of get()
        // lets the exception already in flight be the one reported.
        stop = true;
        if (check.valid())
            check.wait();
        throw;
    }
}

// One piece of a region in the buffer: whole cipher blocks, after a picture blob's length
// when the piece starts the blob.
struct Piece {
    size_t region;
    int64_t offset;      // in the region
    int64_t at;          // in the buffer
    int64_t length;
};

// The password change: every region read, deciphered with the old keys and enciphered with
// the new ones on the pipeline's thread while the caller writes the chunk before.
void recipherRegions(FileStream &target, const Source &source, const RewritePlan &plan, const ArchiveKeys &oldKeys,
                     const ArchiveKeys &newKeys, const RewriteOptions &options)
{
    ChunkPipeline pipeline(BufferSize, 3);
    // These two carry the position from one call of `produce` to the next, so a region larger than
    // the buffer goes on where the last piece ended.
    size_t next = 0;          // the region the next piece comes from
    int64_t nextOffset = 0;   // and where in it
    // Kept outside the lambdas because a content can span several buffers. Pieces are handled in
    // region order, so one running value serves all contents, restarted at each one's offset 0.
    uint32_t crc = 0xFFFFFFFF;
    std::vector<Piece> pieces;

    auto recipher = [&](const Piece &piece, uint8_t *buffer) {
        const RewriteRegion &region = plan.regions[piece.region];
        // The 8 length bytes at the start of a picture blob are not enciphered and stay as read. A
        // first piece of 40 bytes therefore holds (40 - 8) / 16 = 2 blocks, starting 8 bytes in.
        const int64_t head = region.kind == RewriteRegion::Kind::Picture && piece.offset == 0 ? 8 : 0;
        uint8_t *blocks = buffer + piece.at + head;
        const auto count = static_cast<size_t>((piece.length - head) / 16);
        if (region.kind == RewriteRegion::Kind::Picture) {
            DecryptBlocksOnCores(oldKeys.pictureDecrypt(), blocks, blocks, count);
            EncryptBlocksOnCores(newKeys.pictureEncrypt(), blocks, blocks, count);
            return;
        }
        const TFileInfo &info = source.records[static_cast<size_t>(region.record)];
        if (piece.offset == 0)
            crc = 0xFFFFFFFF;
        // The recorded CRC is that of the plain bytes, so it has to be taken between the two
        // ciphering steps, which both work in place.
        DecryptBlocksOnCores(oldKeys.contentDecrypt(), blocks, blocks, count);
        UpdateCrc32(blocks, std::clamp<int64_t>(info.FileSize - piece.offset, 0, piece.length), crc);
        EncryptBlocksOnCores(newKeys.contentEncrypt(), blocks, blocks, count);
        // The CRC is complete only with the region's last piece. With checkCrc off it is still
        // computed but not compared.
        if (options.checkCrc && piece.offset + piece.length == region.length && ~crc != info.FileCRC32)
            failCrc(source, region.record, ~crc);
    };

    // Fills one buffer with pieces of the coming regions, reads them and reciphers them in place.
    // It returns the bytes used, which is 0 after the last region and on a cancel; either ends the
    // run.
    auto produce = [&](uint8_t *buffer) -> int64_t {
        if (isSet(options.progress.cancel))
            return 0;
        pieces.clear();
        int64_t used = 0;
        while (next < plan.regions.size()) {
            const RewriteRegion &region = plan.regions[next];
            const int64_t head = region.kind == RewriteRegion::Kind::Picture && nextOffset == 0 ? 8 : 0;
            const int64_t room = BufferSize - used;
            if (room < head)
                break;
            // A piece cut short by the buffer ends on a block boundary, so the next one can be
            // deciphered by itself. With 30 bytes of room, a new picture blob gives at most 8 + 22
            // / 16 * 16 = 24 bytes, and the rest goes into the next buffer.
            const int64_t take = std::min(region.length - nextOffset, head + (room - head) / 16 * 16);
            if (take <= 0)
                break;
            pieces.push_back({next, nextOffset, used, take});
            used += take;
            nextOffset += take;
            if (nextOffset == region.length) {
                ++next;
                nextOffset = 0;
            }
        }
        // Pieces that lie together in the old file are read at once.
        for (size_t i = 0; i < pieces.size();) {
            const int64_t from = plan.regions[pieces[i].region].from + pieces[i].offset;
            const int64_t at = pieces[i].at;
            int64_t length = pieces[i].length;
            for (++i; i < pieces.size() && plan.regions[pieces[i].region].from + pieces[i].offset == from + length; ++i)
                length += pieces[i].length;
            if (source.file.readAt(from, buffer + at, length) != length)
                throw EReadError();
        }
        for (const Piece &piece : pieces)
            recipher(piece, buffer);
        return used;
    };

    int64_t done = 0;
    auto consume = [&](uint8_t *buffer, int64_t length) {
        if (isSet(options.progress.cancel))
            return false;
        // The plan places the regions one after another from the payload area on.
        target.writeAt(DataStartPosition + done, std::array{std::span<const uint8_t>(buffer, static_cast<size_t>(length))});
        target.startWriteback(DataStartPosition + done, length);
        done += length;
        if (options.progress.onChunk)
            options.progress.onChunk(done, plan.regionBytes);
        return true;
    };
    pipeline.run(produce, consume);
    // On a cancel `produce` returns 0 and `consume` returns false, and neither throws. Without
    // this check the partly written file would pass for a finished one.
    if (isSet(options.progress.cancel))
        failCancelled();
}

// Follows links, so that the final rename replaces the file a link leads to and not the link
// itself. When the path cannot be resolved, the name is used as given.
std::string resolvedPath(const QString &fileName)
{
    const std::string named = LocalPath(fileName);
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(named, error);
    return error || resolved.empty() ? named : resolved.string();
}

} // namespace

ArchiveError CheckFreeSpace(const QString &folder, int64_t needed, int64_t available)
{
    if (needed <= available)
        return {};
    return MakeArchiveError(ArchiveErrorCode::FileSystem,
                            QStringLiteral("not enough free space in \"%1\": the new archive needs %2 bytes and %3 are free; "
                                           "the archive is left as it was")
                                .arg(folder)
                                .arg(needed)
                                .arg(available));
}

RewriteOutcome RewriteArchive(const ArchiveRef &archive, const RewriteOptions &options)
{
    RewriteOutcome outcome;
    try {
        const std::string path = resolvedPath(archive.fileName);
        const QString fileName = QFile::decodeName(path.c_str());
        // Declared before `source` and `target`, so on every way out the unfinished new file is
        // cleaned up before this object is destroyed.
        ArchiveReplacement lock(fileName);
        if (ArchiveError error = lock.begin(options.wait))
            throw ArchiveFailure{error};
        const FileStream &old = lock.archive();
        if (const uint64_t links = old.identity().links; links > 1)
            Fail(ArchiveErrorCode::FileSystem,
                 QStringLiteral("\"%1\" has %2 names (hard links); it is rewritten only while it has one, since the "
                                "others would keep the old archive. Remove the other names, or work on a copy")
                     .arg(fileName)
                     .arg(links));
        Source source(old);
        // Carries the resolved name, so that the table is loaded by the path that was locked and
        // not through a link again.
        const ArchiveRef locked{fileName, archive.keys};
        loadSource(source, locked);
        outcome.sizeBefore = old.size();

        // Works on a copy of the records: the new names and positions go into the plan, while
        // source.records keeps the old table's values. Without new keys the name fields pass
        // through unchanged.
        const RewritePlan plan = [&] {
            std::vector<TFileInfo> records = source.records;
            if (options.newKeys) {
                const NodeNameCodec codec(*options.newKeys);
                for (size_t i = 0; i < records.size(); ++i)
                    if (ArchiveError error = codec.encode(source.names[i], records[i]))
                        throw ArchiveFailure{error};
            }
            return PlanRewrite(std::move(records));
        }();

        RewriteFile target(path);
        // The whole new size is asked for, with nothing deducted for the old archive, which keeps
        // its space until the rename. A refusal here unwinds through `target`, which cleans up its
        // still empty file.
        if (ArchiveError error = CheckFreeSpace(QFile::decodeName(target.folderPath().c_str()), plan.newSize,
                                                AvailableBytesOn(target.folderPath())))
            throw ArchiveFailure{error};
        writeTable(target.stream(), source, plan, options.newKeys.get());
        if (options.newKeys)
            recipherRegions(target.stream(), source, plan, *archive.keys, *options.newKeys, options);
        else
            copyRegions(target.stream(), source, plan, *archive.keys, options);
        // Catches a cancel that came during the last piece. It is the last point at which one is
        // answered, since replace() puts the new file under the archive's name.
        if (isSet(options.progress.cancel))
            failCancelled();
        target.replace(old);
        // Set only after the replacement, so a failed rewrite reports a sizeAfter of 0.
        outcome.sizeAfter = plan.newSize;
    } catch (...) {
        outcome.error = ErrorFromCurrentException();
    }
    return outcome;
}

} // namespace arkelo
