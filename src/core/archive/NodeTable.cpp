#include "NodeTable.h"

#include "ArchiveIo.h"
#include "NodeName.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <vector>

namespace arkelo {

using archive_detail::Fail;
using archive_detail::LocalPath;

namespace {

// Records are written this many at a time.
constexpr int RecordsPerPiece = 512;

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

} // namespace

ArchiveError SaveNodeTable(ArchiveTree &tree, const QString &archiveFileName)
{
    try {
        FileStream file(LocalPath(archiveFileName), FileStream::Mode::ReadWrite);
        uint8_t raw[ArchiveHeaderSize];
        readCheckedHeader(file, raw);

        // A record without a decodable name would make the whole table unreadable; such a
        // tree is refused before anything is written.
        int checked = 0;
        for (const ArchiveNode *node : tree.preOrder()) {
            if (checked == MaxArchiveNodes)
                break;
            const int textLen = node->info().TextLen;
            if (textLen < 8 || textLen > NodeTextCapacity || (textLen - 8) % 16 != 0)
                Fail(ArchiveErrorCode::DamagedRecord,
                     QStringLiteral("node %1 (\"%2\"): TextLen %3 holds no encoded name").arg(checked).arg(node->name()).arg(textLen));
            ++checked;
        }

        std::vector<uint8_t> piece(static_cast<size_t>(RecordsPerPiece * FileInfoSize));
        int written = 0;
        int inPiece = 0;
        auto flushPiece = [&] {
            file.setPosition(NodeTablePosition + int64_t(written - inPiece) * FileInfoSize);
            file.writeBuffer(piece.data(), int64_t(inPiece) * FileInfoSize);
            inPiece = 0;
        };

        // Pre-order with the depth tracked along the way: asking each node for its depth
        // would cost the height of the tree per node.
        ArchiveNode *node = tree.root();
        int depth = 0;
        while (node && written < MaxArchiveNodes) {
            node->info().Level = depth;
            SerializeFileInfo(node->info(), std::span<uint8_t, FileInfoSize>(piece.data() + inPiece * FileInfoSize, FileInfoSize));
            ++written;
            if (++inPiece == RecordsPerPiece)
                flushPiece();

            if (ArchiveNode *child = node->firstChild()) {
                node = child;
                ++depth;
                continue;
            }
            while (node && !node->nextSibling()) {
                node = node->parent();
                --depth;
            }
            if (node)
                node = node->nextSibling();
        }
        if (inPiece > 0)
            flushPiece();

        const int64_t count = written;
        for (int i = 0; i < 8; ++i)
            raw[16 + i] = static_cast<uint8_t>(static_cast<uint64_t>(count) >> (8 * i));
        file.setPosition(0);
        file.writeBuffer(raw, ArchiveHeaderSize);
        return {};
    } catch (...) {
        return archive_detail::CurrentExceptionAsError();
    }
}

NodeTableLoad LoadNodeTable(ArchiveTree &tree, const QString &archiveFileName, const QString &password)
{
    NodeTableLoad result;
    try {
        FileStream file(LocalPath(archiveFileName), FileStream::Mode::ReadOnly);
        uint8_t raw[ArchiveHeaderSize];
        const TArchiveHeader header = readCheckedHeader(file, raw);
        const auto count = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(header.NodeCount)));
        if (count > MaxArchiveNodes)
            Fail(ArchiveErrorCode::DamagedHeader, QStringLiteral("NodeCount %1 exceeds %2").arg(count).arg(MaxArchiveNodes));

        tree.clear();
        if (count <= 0)
            return result;

        // One read straight into the tree's own records: on a little-endian host the bytes
        // are the layout, elsewhere each record is converted where it lies.
        const std::span<TFileInfo> records = tree.reserveRecords(count);
        const int64_t got = file.readAt(NodeTablePosition, records.data(), int64_t(count) * FileInfoSize);
        const int complete = static_cast<int>(got / FileInfoSize);
        if constexpr (std::endian::native != std::endian::little) {
            for (TFileInfo &record : records.first(static_cast<size_t>(complete))) {
                uint8_t bytes[FileInfoSize];
                std::memcpy(bytes, &record, FileInfoSize);
                record = ParseFileInfo(bytes);
            }
        }

        const NodeNameCodec names(password);
        ArchiveNode *previous = nullptr;
        QString name;
        for (int record = 0; record < complete; ++record) {
            TFileInfo &info = records[static_cast<size_t>(record)];
            ArchiveNode *parent = nullptr;
            if (previous) {
                bool jump = false;
                parent = parentFor(previous, info.Level, record, jump);
                if (jump) {
                    result.stoppedAtRecord = record;
                    return result;
                }
            }
            if (ArchiveError error = names.decode(info, name))
                Fail(error.code, QStringLiteral("node %1: ").arg(record) + error.message);
            info.LargeIndex = -1;
            info.SmallIndex = -1;
            previous = tree.addReservedNode(parent, std::move(name));
        }
        if (complete < count)
            Fail(ArchiveErrorCode::ShortFile, QStringLiteral("node %1: the file ends inside the node table").arg(complete));
        return result;
    } catch (...) {
        result.error = archive_detail::CurrentExceptionAsError();
        return result;
    }
}

} // namespace arkelo
