/*
 * Keeps a sealed list of stop positions per archive, oldest first. Find and Remember both load the
 * whole list from the file FileOf names; Remember changes it and stores it again, so nothing is
 * cached between calls. An archive without keys has no file, and both then do nothing.
 */
#include "ResumePositions.h"

#include "core/crypto/StateSeal.h"
#include "gui/common/StateFolder.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>

#include <algorithm>
#include <span>
#include <vector>

namespace arkelo {

namespace {

// Each StateSeal made here gets this same string, so that the file name, the sealing and the
// opening agree.
constexpr char Purpose[] = "play positions";
// Written as the first byte. Load returns no entries for another value, so a changed layout needs
// a new number.
constexpr quint8 FormatVersion = 1;

struct Entry {
    qint64 position;  // the content region's, with its size and CRC-32 the item's identity
    qint64 size;
    quint32 crc;
    qint64 pts;

    bool Is(const TFileInfo &item) const
    {
        return position == item.FilePostion && size == item.FileSize && crc == item.FileCRC32;
    }
};

// Oldest first.
std::vector<Entry> Load(const QString &path, const StateSeal &seal)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray sealed = file.readAll();
    const std::optional<std::vector<uint8_t>> plain =
        seal.Open(std::span(reinterpret_cast<const uint8_t *>(sealed.constData()), static_cast<size_t>(sealed.size())));
    if (!plain)
        return {};  // another archive's under the same name cannot be; damage starts afresh
    QByteArray bytes(reinterpret_cast<const char *>(plain->data()), static_cast<qsizetype>(plain->size()));
    QDataStream in(bytes);
    in.setByteOrder(QDataStream::LittleEndian);
    quint8 version = 0;
    quint32 count = 0;
    in >> version >> count;
    std::vector<Entry> entries;
    if (version != FormatVersion)
        return entries;
    // The count comes from the file, so it is bounded by MaxItems and by the stream's status: a
    // count beyond the data ends at the first read that fails.
    for (quint32 i = 0; i < count && i < quint32(ResumePositions::MaxItems) && in.status() == QDataStream::Ok; ++i) {
        Entry entry{};
        in >> entry.position >> entry.size >> entry.crc >> entry.pts;
        // An entry cut short by the end of the data is dropped; the whole ones before it are kept.
        if (in.status() == QDataStream::Ok)
            entries.push_back(entry);
    }
    return entries;
}

void Store(const QString &path, const StateSeal &seal, const std::vector<Entry> &entries)
{
    // An empty list has no file of its own: the one that may be there is wiped instead of
    // rewritten.
    if (entries.empty()) {
        WipeStateFile(path);
        return;
    }
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out << FormatVersion << quint32(entries.size());
        for (const Entry &entry : entries)
            out << entry.position << entry.size << entry.crc << entry.pts;
    }
    const std::vector<uint8_t> sealed =
        seal.Seal(std::span(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size())));
    // From here the sealed copy is enough, so this plain buffer is zeroed before it is freed.
    bytes.fill('\0');
    WriteStateFile(path,
                   QByteArray(reinterpret_cast<const char *>(sealed.data()), static_cast<qsizetype>(sealed.size())));
}

} // namespace

ResumePositions::ResumePositions(QString folder) : m_folder(std::move(folder)) {}

bool ResumePositions::Resumable(const TFileInfo &item)
{
    const ItemKind kind = static_cast<ItemKind>(item.ImageIndex);
    return (kind == ItemKind::Video || kind == ItemKind::Audio) && item.Duration >= MinDuration;
}

QString ResumePositions::FileOf(const ArchiveRef &archive) const
{
    if (!archive.keys)
        return {};
    return m_folder + u'/' + QString::fromStdString(StateSeal(*archive.keys, Purpose).FileName());
}

std::optional<int64_t> ResumePositions::Find(const ArchiveRef &archive, const TFileInfo &item) const
{
    if (!archive.keys || !Resumable(item))
        return std::nullopt;
    const StateSeal seal(*archive.keys, Purpose);
    for (const Entry &entry : Load(FileOf(archive), seal)) {
        // Times are in microseconds: an item of 180'000'000 resumes from 10'000'000 up to
        // 170'000'000, both included.
        if (entry.Is(item) && entry.pts >= Margin && entry.pts <= item.Duration - Margin)
            return entry.pts;
    }
    return std::nullopt;
}

void ResumePositions::Remember(const ArchiveRef &archive, const TFileInfo &item, int64_t pts) const
{
    if (!archive.keys || !Resumable(item))
        return;
    const StateSeal seal(*archive.keys, Purpose);
    const QString path = FileOf(archive);
    std::vector<Entry> entries = Load(path, seal);
    const auto known = std::find_if(entries.begin(), entries.end(), [&](const Entry &entry) { return entry.Is(item); });
    const bool keep = pts >= Margin && pts <= item.Duration - Margin;
    // Nothing stored and nothing to store: the file is left as it is.
    if (known == entries.end() && !keep)
        return;
    // A known item is taken out and, if kept, goes in again at the back, which keeps the list in
    // order of last stop.
    if (known != entries.end())
        entries.erase(known);
    if (keep) {
        entries.push_back(Entry{item.FilePostion, item.FileSize, item.FileCRC32, pts});
        // With 501 entries, one goes from the front.
        if (entries.size() > size_t(MaxItems))
            entries.erase(entries.begin(), entries.end() - MaxItems);
    }
    Store(path, seal, entries);
}

} // namespace arkelo
