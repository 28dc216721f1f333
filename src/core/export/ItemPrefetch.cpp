#include "ItemPrefetch.h"

#include "core/archive/ArchiveFormat.h"
#include "core/archive/EngineErrors.h"

#include <algorithm>

namespace arkelo {

std::vector<const ArchiveNode *> ItemsInJobOrder(const std::vector<const ArchiveNode *> &roots)
{
    std::vector<const ArchiveNode *> items;
    for (const ArchiveNode *root : roots) {
        if (!root)
            continue;
        // A hostile table can nest folders 20000 deep: an explicit stack, as the job's own.
        std::vector<const ArchiveNode *> pending{root};
        while (!pending.empty()) {
            const ArchiveNode *node = pending.back();
            pending.pop_back();
            if (node->isItem()) {
                items.push_back(node);
                continue;
            }
            for (int i = node->childCount() - 1; i >= 0; --i)
                pending.push_back(node->child(i));
        }
    }
    return items;
}

namespace {

bool readAheadFits(const ArchiveNode *node)
{
    return node->info().FileSize >= 0 && node->info().FileSize <= ContentChunkSize;
}

} // namespace

ItemPrefetch::ItemPrefetch(const ArchiveRef &archive, const std::vector<const ArchiveNode *> &items)
    : m_archive(archive)
{
    for (const ArchiveNode *node : items)
        if (readAheadFits(node))
            m_items.push_back(node);
    if (!m_items.empty())
        m_thread = std::thread([this] { readAhead(); });
}

ItemPrefetch::~ItemPrefetch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_room.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

std::optional<ItemPrefetch::Item> ItemPrefetch::take(const ArchiveNode *node)
{
    if (!readAheadFits(node))
        return std::nullopt;  // without looking through the rest of the list
    std::unique_lock lock(m_mutex);
    const auto found = std::find(m_items.begin() + static_cast<std::ptrdiff_t>(m_next), m_items.end(), node);
    if (found == m_items.end())
        return std::nullopt;
    const size_t index = static_cast<size_t>(found - m_items.begin());
    auto popFront = [&] {
        std::optional<Item> front = std::move(m_ready.front());
        m_ready.pop_front();
        ++m_next;
        if (front)
            m_bytesAhead -= front->content.size();
        return front;
    };
    // What the job passed over goes as it arrives, so that the reading never waits for room
    // that only the item asked for would make.
    for (;;) {
        while (m_next < index && !m_ready.empty())
            popFront();
        if (m_read > index)
            break;
        wakeReadingIfRoom();
        m_arrived.wait(lock);
    }
    std::optional<Item> item = popFront();
    wakeReadingIfRoom();
    return item;
}

void ItemPrefetch::wakeReadingIfRoom()
{
    if (m_bytesAhead <= RefillBelow)
        m_room.notify_one();
}

void ItemPrefetch::giveBack(QByteArray content)
{
    const std::lock_guard lock(m_mutex);
    // Kept up to as much as may wait to be taken: about what the reading uses at once.
    if (m_spareBytes + content.capacity() > MaxBytesAhead)
        return;
    m_spareBytes += content.capacity();
    m_spare.push_back(std::move(content));
}

QByteArray ItemPrefetch::takeSpare(int64_t size)
{
    const std::lock_guard lock(m_mutex);
    if (m_spare.empty())
        return {};
    // The smallest that holds `size`, else the largest, which grows the least.
    const auto better = [size](const QByteArray &a, const QByteArray &b) {
        const bool aFits = a.capacity() >= size;
        if (aFits != (b.capacity() >= size))
            return aFits;
        return aFits ? a.capacity() < b.capacity() : a.capacity() > b.capacity();
    };
    const auto best = std::min_element(m_spare.begin(), m_spare.end(), better);
    QByteArray content = std::move(*best);
    m_spare.erase(best);
    m_spareBytes -= content.capacity();
    return content;
}

void ItemPrefetch::readAhead()
{
    // One opening of the archive for every item read ahead. Should it fail, nothing is read
    // ahead and the job meets the failure itself.
    std::optional<FileStream> archive;
    try {
        archive.emplace(LocalPath(m_archive.fileName), FileStream::Mode::ReadOnly);
    } catch (...) {
    }
    for (const ArchiveNode *node : m_items) {
        const TFileInfo &info = node->info();
        {
            std::unique_lock lock(m_mutex);
            // Out of room, the reading waits until half is taken and then fills it in one
            // go: waking it for every item taken costs more than many a small item.
            if (m_bytesAhead + info.FileSize > MaxBytesAhead)
                m_room.wait(lock, [&] { return m_stop || m_bytesAhead <= RefillBelow; });
            if (m_stop)
                return;
        }
        std::optional<Item> item;
        if (archive) {
            Item read;
            read.content = takeSpare(info.FileEncryptSize);
            read.decryption = DecryptItemToMemory(*archive, *m_archive.keys, info, read.content);
            if (read.decryption.ok())
                item = std::move(read);
        }
        {
            const std::lock_guard lock(m_mutex);
            if (item)
                m_bytesAhead += item->content.size();
            m_ready.push_back(std::move(item));
            ++m_read;
        }
        m_arrived.notify_one();
    }
}

} // namespace arkelo
