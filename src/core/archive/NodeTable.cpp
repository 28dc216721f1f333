#include "NodeTable.h"

#include "EngineErrors.h"
#include "NodeName.h"
#include "PageMapping.h"
#include "TableDamage.h"
#include "core/crypto/UnitCrc32.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <thread>
#include <vector>

namespace arkelo {


namespace {

// Records are written and read this many at a time: a piece fits the core's cache.
constexpr int RecordsPerPiece = 512;
constexpr size_t PieceBytes = size_t(RecordsPerPiece) * FileInfoSize;

TArchiveHeader readCheckedHeader(const FileStream &file, uint8_t (&raw)[ArchiveHeaderSize])
{
    if (file.readAt(0, raw, ArchiveHeaderSize) != ArchiveHeaderSize)
        Fail(ArchiveErrorCode::ShortFile, QStringLiteral("the file is shorter than the %1-byte header").arg(ArchiveHeaderSize));
    const TArchiveHeader header = ParseHeader(std::span<const uint8_t, ArchiveHeaderSize>(raw));
    if (header.NodeTablePosition != NodeTablePosition)
        Fail(ArchiveErrorCode::DamagedHeader,
             QStringLiteral("NodeTablePosition %1 is not %2").arg(header.NodeTablePosition).arg(NodeTablePosition));
    return header;
}

// The parent under which a record of level `level` goes, given the node placed before it.
// Sets `jump` when the level rises by more than one.
ArchiveNode *parentFor(ArchiveNode *previous, int32_t level, int record, bool &jump)
{
    const int32_t previousLevel = previous->info().Level;
    if (level == previousLevel)
        return previous->parent();
    if (level == previousLevel + 1)
        return previous;
    if (level > previousLevel) {
        jump = true;
        return nullptr;
    }
    // Up to the nearest ancestor whose Level is at most `level`; the new node is its sibling.
    ArchiveNode *ancestor = previous->parent();
    while (ancestor && ancestor->info().Level > level)
        ancestor = ancestor->parent();
    if (!ancestor)
        Fail(ArchiveErrorCode::DamagedRecord,
             QStringLiteral("node %1: Level %2 has no ancestor to attach to").arg(record).arg(level));
    return ancestor->parent();
}

// Reads the node table into the records in pieces, on two threads: a helper reads pieces
// in order, and the caller, asking for the pieces in order, reads the next unclaimed one
// itself rather than wait for the helper. Copying out of the page cache thus overlaps with
// decoding and placing the pieces that have arrived. A table of one piece is read without a
// helper. On a little-endian host the bytes are the layout; elsewhere each record is
// converted where it lies.
class TableReader {
public:
    TableReader(const FileStream &file, std::span<TFileInfo> records)
        : m_file(file)
        , m_records(records)
        , m_pieceCount((records.size() + RecordsPerPiece - 1) / RecordsPerPiece)
        , m_arrived(m_pieceCount)
    {
        for (std::atomic<int32_t> &arrived : m_arrived)
            arrived.store(Pending, std::memory_order_relaxed);
        m_failures.resize(m_pieceCount);
        if (m_pieceCount > 1)
            m_helper = std::jthread([this] {
                while (readUnclaimedPiece()) {
                }
            });
    }

    // Leaves the pieces nobody has claimed unread.
    ~TableReader() { m_nextUnclaimed.store(m_pieceCount, std::memory_order_relaxed); }

    size_t pieceCount() const { return m_pieceCount; }

    // The records of piece `index`, once read; fewer than a full piece where the file ends.
    // Rethrows what stopped its reading.
    std::span<TFileInfo> piece(size_t index)
    {
        std::atomic<int32_t> &arrived = m_arrived[index];
        while (arrived.load(std::memory_order_acquire) == Pending) {
            if (!readUnclaimedPiece())
                arrived.wait(Pending, std::memory_order_acquire);
        }
        const int32_t count = arrived.load(std::memory_order_acquire);
        if (count == Failed)
            std::rethrow_exception(m_failures[index]);
        return m_records.subspan(index * RecordsPerPiece, static_cast<size_t>(count));
    }

private:
    static constexpr int32_t Pending = -1;
    static constexpr int32_t Failed = -2;

    // Claims the next piece nobody has claimed and reads it; false when none is left.
    bool readUnclaimedPiece()
    {
        const size_t index = m_nextUnclaimed.fetch_add(1, std::memory_order_relaxed);
        if (index >= m_pieceCount)
            return false;
        const std::span<TFileInfo> piece =
            m_records.subspan(index * RecordsPerPiece, std::min<size_t>(RecordsPerPiece, m_records.size() - index * RecordsPerPiece));
        int32_t arrived = Failed;
        try {
            const int64_t got = m_file.readAt(NodeTablePosition + int64_t(index * RecordsPerPiece) * FileInfoSize, piece.data(),
                                              static_cast<int64_t>(piece.size_bytes()));
            const std::span<TFileInfo> whole = piece.first(static_cast<size_t>(got / FileInfoSize));
            if constexpr (std::endian::native != std::endian::little) {
                for (TFileInfo &record : whole) {
                    uint8_t bytes[FileInfoSize];
                    std::memcpy(bytes, &record, FileInfoSize);
                    record = ParseFileInfo(bytes);
                }
            }
            arrived = static_cast<int32_t>(whole.size());
        } catch (...) {
            m_failures[index] = std::current_exception();
        }
        m_arrived[index].store(arrived, std::memory_order_release);
        m_arrived[index].notify_all();
        return true;
    }

    const FileStream &m_file;
    const std::span<TFileInfo> m_records;
    const size_t m_pieceCount;
    std::vector<std::atomic<int32_t>> m_arrived;   // per piece: records read, Pending or Failed
    std::vector<std::exception_ptr> m_failures;    // written before Failed is published
    std::atomic<size_t> m_nextUnclaimed{0};
    std::jthread m_helper;                         // last: joined before the rest goes
};

// Places records in order, each after a check of its encoded name, as children of the
// nodes placed before them. Names come decoded in `names`, one per record.
class TreeRebuild {
public:
    TreeRebuild(ArchiveTree &tree, int64_t fileSize) : m_tree(tree), m_fileSize(fileSize) {}

    // Places `records`, which follow those placed before. Returns false when a record's
    // Level jumps by more than one: placement stops there, at stoppedAt(). Throws on a record
    // that cannot be placed.
    bool place(std::span<TFileInfo> records, std::span<QString> names)
    {
        for (size_t i = 0; i < records.size(); ++i) {
            const int record = m_placed;
            TFileInfo &info = records[i];
            ArchiveNode *parent = nullptr;
            if (m_previous) {
                bool jump = false;
                parent = parentFor(m_previous, info.Level, record, jump);
                if (jump) {
                    m_stoppedAt = record;
                    return false;
                }
            }
            if (ArchiveError error = NodeNameCodec::check(info))
                Fail(error.code, QStringLiteral("node %1: ").arg(record) + error.message);
            if (!m_damage)
                m_damage = RecordDamage(info, record, m_fileSize);
            info.LargeIndex = -1;
            info.SmallIndex = -1;
            m_previous = m_tree.addReservedNode(parent, std::move(names[i]));
            addToRootSize(parent, m_previous);
            ++m_placed;
        }
        return true;
    }

    int stoppedAt() const { return m_stoppedAt; }
    int64_t rootEncryptSize() const { return m_rootEncryptSize; }
    // The first record placed that no reader may use.
    const ArchiveError &damage() const { return m_damage; }

private:
    // Sums what TotalEncryptSize of the first top-level node would, in the same order, while
    // the records are still in cache: afterwards the walk waits on memory for every record.
    // The path holds the ancestors of the last node placed and whether that walk enters each.
    void addToRootSize(const ArchiveNode *parent, const ArchiveNode *node)
    {
        if (m_pastRoot)
            return;
        while (!m_path.empty() && m_path.back().node != parent)
            m_path.pop_back();
        if (!parent && m_placed > 0) {
            m_pastRoot = true;
            return;
        }
        const bool counted = !parent || m_path.back().entered;
        if (counted && node->isItem())
            m_rootEncryptSize = SaturatingAdd(m_rootEncryptSize, node->info().FileEncryptSize);
        m_path.push_back({node, counted && node->isContainer()});
    }

    struct PathNode {
        const ArchiveNode *node;
        bool entered;
    };

    ArchiveTree &m_tree;
    const int64_t m_fileSize;
    ArchiveError m_damage;
    ArchiveNode *m_previous = nullptr;
    int m_placed = 0;
    int m_stoppedAt = -1;
    std::vector<PathNode> m_path;
    bool m_pastRoot = false;
    int64_t m_rootEncryptSize = 0;
};

// The tree's nodes in pre-order, at most MaxArchiveNodes, each record's Level set to its
// node's depth on the way. The nodes of `leftOut` and everything below them are skipped.
std::vector<const ArchiveNode *> tableNodes(ArchiveTree &tree, std::span<ArchiveNode *const> leftOut)
{
    std::vector<const ArchiveNode *> skipped(leftOut.begin(), leftOut.end());
    std::sort(skipped.begin(), skipped.end());
    std::vector<const ArchiveNode *> nodes;
    nodes.reserve(static_cast<size_t>(std::min(tree.nodeCount(), MaxArchiveNodes)));
    // Pre-order with the depth tracked along the way: asking each node for its depth would
    // cost the height of the tree per node.
    ArchiveNode *node = tree.root();
    int depth = 0;
    while (node && nodes.size() < MaxArchiveNodes) {
        if (skipped.empty() || !std::binary_search(skipped.begin(), skipped.end(), node)) {
            node->info().Level = depth;
            nodes.push_back(node);
            if (ArchiveNode *child = node->firstChild()) {
                node = child;
                ++depth;
                continue;
            }
        }
        while (node && !node->nextSibling()) {
            node = node->parent();
            --depth;
        }
        if (node)
            node = node->nextSibling();
    }
    return nodes;
}

// The bytes of a record as the file holds them: on a little-endian host the record itself,
// whose layout is the file's; elsewhere serialized into `scratch`.
const uint8_t *recordBytes(const TFileInfo &info, uint8_t *scratch)
{
    if constexpr (std::endian::native == std::endian::little)
        return reinterpret_cast<const uint8_t *>(&info);
    SerializeFileInfo(info, std::span<uint8_t, FileInfoSize>(scratch, FileInfoSize));
    return scratch;
}

// What a slot past the new table holds once a table that counted it has shrunk: nothing of a
// removed node stays readable there.
constexpr uint8_t FreedSlot[FileInfoSize] = {};

// Compares the tree's records with the file's a piece at a time: finds the runs of records
// that differ, has the change's journal save their old bytes as they are read, and computes
// the old and the new fingerprint on the way (the CRC-32 of the records, then of the header).
// Slots the old table counted past the new one compare against zero records, which the new
// fingerprint leaves out.
class TableDiff {
public:
    TableDiff(ArchiveChange &change, const uint8_t (&oldHeader)[ArchiveHeaderSize], const TArchiveHeader &parsed)
        : m_change(&change)
        , m_file(change.archive())
        , m_oldHeader(oldHeader)
        , m_oldCount(std::clamp(RecordCountOf(parsed), 0, MaxArchiveNodes))
        , m_old(freshPiece())
    {
    }

    TableDiff(const FileStream &file, const uint8_t (&oldHeader)[ArchiveHeaderSize], const TArchiveHeader &parsed)
        : m_file(file)
        , m_oldHeader(oldHeader)
        , m_oldCount(std::clamp(RecordCountOf(parsed), 0, MaxArchiveNodes))
        , m_old(freshPiece())
    {
    }

    // The records of the new table's nodes, a piece at a time from the first, then the freed
    // slots.
    void compare(std::span<const ArchiveNode *const> nodes)
    {
        uint8_t scratch[FileInfoSize];
        const size_t slots = std::max(nodes.size(), static_cast<size_t>(m_oldCount));
        for (size_t first = 0; first < slots; first += RecordsPerPiece) {
            const size_t pieceSize = std::min<size_t>(RecordsPerPiece, slots - first);
            const int64_t offset = recordOffset(static_cast<int>(first));
            const int64_t got = m_file.readAt(offset, m_old.get(), static_cast<int64_t>(pieceSize) * FileInfoSize);
            addOldToFingerprint(static_cast<int>(first), got);
            int changedFrom = -1;  // inside this piece
            auto saveOld = [&](int end) {
                const int64_t from = int64_t(changedFrom) * FileInfoSize;
                const int64_t to = std::min<int64_t>(int64_t(end) * FileInfoSize, got);
                changedFrom = -1;
                if (to <= from)
                    return;
                if (ArchiveError error = m_change->saveBeforeOverwrite(offset + from, m_old.get() + from,
                                                                       static_cast<size_t>(to - from),
                                                                       static_cast<uint32_t>(FileInfoSize)))
                    throw ArchiveFailure{error};
            };
            for (int i = 0; i < static_cast<int>(pieceSize); ++i) {
                const size_t slot = first + static_cast<size_t>(i);
                const uint8_t *bytes = FreedSlot;
                if (slot < nodes.size()) {
                    bytes = recordBytes(nodes[slot]->info(), scratch);
                    UpdateCrc32(bytes, FileInfoSize, m_newCrc);
                }
                const int64_t at = int64_t(i) * FileInfoSize;
                if (got >= at + FileInfoSize && std::memcmp(m_old.get() + at, bytes, FileInfoSize) == 0) {
                    if (changedFrom >= 0)
                        saveOld(i);
                    continue;
                }
                if (changedFrom < 0)
                    changedFrom = i;
                const int record = static_cast<int>(first) + i;
                if (m_runs.empty() || m_runs.back().second != record)
                    m_runs.push_back({record, record});
                m_runs.back().second = record + 1;
            }
            if (changedFrom >= 0)
                saveOld(static_cast<int>(pieceSize));
            m_seen = static_cast<int>(first + pieceSize);
        }
    }

    // Old records past the new table count towards the old fingerprint too.
    uint32_t oldFingerprint()
    {
        for (int first = m_seen; first < m_oldCount; first += RecordsPerPiece) {
            const int count = std::min(RecordsPerPiece, m_oldCount - first);
            const int64_t got = m_file.readAt(recordOffset(first), m_old.get(), int64_t(count) * FileInfoSize);
            addOldToFingerprint(first, got);
            if (got < int64_t(count) * FileInfoSize)
                break;
        }
        m_seen = std::max(m_seen, m_oldCount);
        uint32_t crc = m_oldCrc;
        UpdateCrc32(m_oldHeader, ArchiveHeaderSize, crc);
        return ~crc;
    }

    uint32_t newFingerprint(const uint8_t (&newHeader)[ArchiveHeaderSize]) const
    {
        uint32_t crc = m_newCrc;
        UpdateCrc32(newHeader, ArchiveHeaderSize, crc);
        return ~crc;
    }

    // Runs of changed records, [first, end) by record index.
    const std::vector<std::pair<int, int>> &runs() const { return m_runs; }

    static int64_t recordOffset(int record) { return NodeTablePosition + int64_t(record) * FileInfoSize; }

private:
    static std::unique_ptr<uint8_t[]> freshPiece()
    {
        auto piece = std::make_unique_for_overwrite<uint8_t[]>(PieceBytes);
        MapPagesNow(piece.get(), PieceBytes);
        return piece;
    }

    // Only whole records that the file holds count, as the load reads them.
    void addOldToFingerprint(int first, int64_t got)
    {
        const int64_t records = std::min<int64_t>(got / FileInfoSize, std::max(0, m_oldCount - first));
        UpdateCrc32(m_old.get(), records * FileInfoSize, m_oldCrc);
    }

    ArchiveChange *const m_change = nullptr;  // the journal of a save; none for a fingerprint alone
    const FileStream &m_file;
    const uint8_t (&m_oldHeader)[ArchiveHeaderSize];
    const int32_t m_oldCount;
    std::unique_ptr<uint8_t[]> m_old;  // a piece of the file's records
    std::vector<std::pair<int, int>> m_runs;
    uint32_t m_oldCrc = 0xFFFFFFFF;
    uint32_t m_newCrc = 0xFFFFFFFF;
    int m_seen = 0;
};

} // namespace

uint32_t ReadTableFingerprint(const FileStream &archive)
{
    uint8_t raw[ArchiveHeaderSize];
    const TArchiveHeader header = readCheckedHeader(archive, raw);
    return TableDiff(archive, raw, header).oldFingerprint();
}

// Writes the table inside the change without committing it; `fingerprint` receives the new
// table's, for the tree once committed. The records are compared with the file's a piece at
// a time, the old bytes of those that differ saved in the journal as they are read; then
// the changed ones are written straight from the tree.
static ArchiveError writeNodeTable(ArchiveTree &tree, ArchiveChange &change, std::span<ArchiveNode *const> leftOut,
                                   uint32_t &fingerprint)
{
    try {
        if (ArchiveError error = change.awaitJournal())
            return error;
        FileStream &file = change.archive();
        uint8_t raw[ArchiveHeaderSize];
        const TArchiveHeader header = readCheckedHeader(file, raw);

        const std::vector<const ArchiveNode *> nodes = tableNodes(tree, leftOut);
        // A record without a decodable name would make the whole table unreadable; such a
        // tree is refused before anything is written.
        for (size_t index = 0; index < nodes.size(); ++index) {
            const int textLen = nodes[index]->info().TextLen;
            if (textLen < 8 || textLen > NodeTextCapacity || (textLen - 8) % 16 != 0)
                Fail(ArchiveErrorCode::DamagedRecord, QStringLiteral("node %1 (\"%2\"): TextLen %3 holds no encoded name")
                                                          .arg(index)
                                                          .arg(nodes[index]->name())
                                                          .arg(textLen));
        }

        TableDiff diff(change, raw, header);
        diff.compare(nodes);
        if (tree.tableFingerprint() && *tree.tableFingerprint() != diff.oldFingerprint())
            Fail(ArchiveErrorCode::ChangedOnDisk,
                 QStringLiteral("the archive was changed by another program since it was opened; reopen it and make the "
                                "change again"));

        const auto written = static_cast<uint64_t>(nodes.size());
        uint8_t newHeader[ArchiveHeaderSize];
        std::memcpy(newHeader, raw, ArchiveHeaderSize);
        for (int i = 0; i < 8; ++i)
            newHeader[16 + i] = static_cast<uint8_t>(written >> (8 * i));
        const bool headerChanges = std::memcmp(newHeader, raw, ArchiveHeaderSize) != 0;
        if (headerChanges)
            if (ArchiveError error = change.saveBeforeOverwrite(0, raw, ArchiveHeaderSize))
                throw ArchiveFailure{error};
        if (ArchiveError error = change.prepareOverwrite())
            throw ArchiveFailure{error};

        // A run, or a piece of a long one, per write. Only a big-endian host serializes the
        // records into scratch.
        std::vector<uint8_t> scratch(std::endian::native == std::endian::little ? 0 : PieceBytes);
        std::vector<std::span<const uint8_t>> parts;
        for (const auto &[first, end] : diff.runs()) {
            for (int pieceFirst = first; pieceFirst < end; pieceFirst += RecordsPerPiece) {
                const int count = std::min(RecordsPerPiece, end - pieceFirst);
                parts.clear();
                for (int i = 0; i < count; ++i) {
                    const auto slot = static_cast<size_t>(pieceFirst + i);
                    parts.emplace_back(slot < nodes.size() ? recordBytes(nodes[slot]->info(), scratch.empty()
                                                                                                  ? nullptr
                                                                                                  : scratch.data() + i * FileInfoSize)
                                                           : FreedSlot,
                                       FileInfoSize);
                }
                file.writeAt(TableDiff::recordOffset(pieceFirst), parts);
                file.startWriteback(TableDiff::recordOffset(pieceFirst), int64_t(count) * FileInfoSize);
            }
        }
        if (headerChanges)
            file.writeAt(0, std::array{std::span<const uint8_t>(newHeader)});
        fingerprint = diff.newFingerprint(newHeader);
        return {};
    } catch (...) {
        return ErrorFromCurrentException();
    }
}

ArchiveError SaveNodeTable(ArchiveTree &tree, ArchiveChange &change)
{
    return SaveNodeTableWithout(tree, {}, change);
}

ArchiveError SaveNodeTableWithout(ArchiveTree &tree, std::span<ArchiveNode *const> leftOut, ArchiveChange &change)
{
    uint32_t fingerprint = 0;
    if (ArchiveError error = writeNodeTable(tree, change, leftOut, fingerprint)) {
        (void)change.rollback();
        return error;
    }
    if (ArchiveError error = change.commit())
        return error;
    tree.setTableFingerprint(fingerprint);
    return {};
}

ArchiveError SaveNodeTable(ArchiveTree &tree, const QString &archiveFileName, const LockWait &wait)
{
    ArchiveChange change(archiveFileName);
    if (ArchiveError error = change.begin(wait))
        return error;
    return SaveNodeTable(tree, change);
}

NodeTableLoad LoadNodeTable(ArchiveTree &tree, const ArchiveRef &archive)
{
    const QString &archiveFileName = archive.fileName;
    NodeTableLoad result;
    const ArchiveRecovery recovery = RecoverArchive(archiveFileName);
    if (recovery.error) {
        result.error = recovery.error;
        return result;
    }
    result.rolledBack = recovery.rolledBack;
    result.journalSetAside = recovery.setAside;
    try {
        FileStream file(LocalPath(archiveFileName), FileStream::Mode::ReadOnly);
        if ((result.error = WaitForLock(file, TableLockByte, FileStream::LockKind::Shared, {})))
            return result;
        uint8_t raw[ArchiveHeaderSize];
        const TArchiveHeader header = readCheckedHeader(file, raw);
        const int32_t count = RecordCountOf(header);
        if (count > MaxArchiveNodes)
            Fail(ArchiveErrorCode::DamagedHeader, QStringLiteral("NodeCount %1 exceeds %2").arg(count).arg(MaxArchiveNodes));

        result.damage = HeaderDamage(header, file.size());

        tree.clear();
        uint32_t fingerprint = 0xFFFFFFFF;
        auto finish = [&] {
            UpdateCrc32(raw, ArchiveHeaderSize, fingerprint);
            tree.setTableFingerprint(~fingerprint);
            return result;
        };
        if (count <= 0) {
            if (!result.damage)
                result.damage = MakeArchiveError(ArchiveErrorCode::DamagedHeader,
                                                 QStringLiteral("header: NodeCount %1 leaves no root").arg(count));
            return finish();
        }

        // Read straight into the tree's own records; each piece is decoded and placed as it
        // arrives. Room is made only for the records the file can hold, whatever the header
        // claims.
        const int64_t held = std::max<int64_t>(0, (file.size() - NodeTablePosition) / FileInfoSize);
        const std::span<TFileInfo> records = tree.reserveRecords(static_cast<int>(std::min<int64_t>(count, held)));
        const NodeNameCodec codec(*archive.keys);
        TreeRebuild rebuild(tree, file.size());
        std::array<QString, RecordsPerPiece> names;
        TableReader reader(file, records);
        int complete = 0;
        for (size_t index = 0; index < reader.pieceCount(); ++index) {
            const std::span<TFileInfo> piece = reader.piece(index);
            // The fingerprint is taken from the bytes as read, before placing changes them.
            if constexpr (std::endian::native == std::endian::little)
                UpdateCrc32(piece.data(), static_cast<int64_t>(piece.size_bytes()), fingerprint);
            const std::span<QString> pieceNames = std::span(names).first(piece.size());
            codec.decodeMany(piece, pieceNames);
            if (!rebuild.place(piece, pieceNames)) {
                result.stoppedAtRecord = rebuild.stoppedAt();
                result.rootEncryptSize = rebuild.rootEncryptSize();
                if (!result.damage)
                    result.damage = rebuild.damage() ? rebuild.damage()
                                                     : MakeArchiveError(ArchiveErrorCode::DamagedRecord,
                                                                        QStringLiteral("node %1: Level jumps by more than one")
                                                                            .arg(result.stoppedAtRecord));
                tree.setTableFingerprint(ReadTableFingerprint(file));
                return result;
            }
            complete += static_cast<int>(piece.size());
            if (piece.size() < RecordsPerPiece)
                break;
        }
        if (complete < count)
            Fail(ArchiveErrorCode::ShortFile, QStringLiteral("node %1: the file ends inside the node table").arg(complete));
        result.rootEncryptSize = rebuild.rootEncryptSize();
        if (!result.damage)
            result.damage = rebuild.damage();
        if constexpr (std::endian::native != std::endian::little) {
            tree.setTableFingerprint(ReadTableFingerprint(file));
            return result;
        }
        return finish();
    } catch (...) {
        result.error = ErrorFromCurrentException();
        return result;
    }
}

} // namespace arkelo
