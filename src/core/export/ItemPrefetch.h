#pragma once

// Small items of a decrypt job read and decrypted ahead, on a thread of their own, while the
// job writes the ones before them. A folder of small files costs a read, a decryption, a file
// creation and a write each, one after another on the job's thread; with the first half done
// here the two halves run side by side. Only what fits one content chunk is read ahead, and
// only so many bytes at a time: a large item has its own pipeline of chunks.
//
// Nothing here touches the disk but reading the archive, so what is read ahead and not
// taken (a skipped item, a cancelled job) is merely dropped.

#include "core/archive/ArchiveTree.h"
#include "core/archive/ItemContent.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace arkelo {

// The items below `roots` in the order a decrypt job reaches them: each root, a folder's
// children in order, depth first.
std::vector<const ArchiveNode *> ItemsInJobOrder(const std::vector<const ArchiveNode *> &roots);

class ItemPrefetch {
public:
    struct Item {
        ContentDecryption decryption;  // crc32 and crcMatches as DecryptItemContent gives them
        QByteArray content;            // the FileSize plaintext bytes
    };

    // At most this many bytes wait to be taken; once there is no room, the reading goes on
    // when no more than RefillBelow do.
    static constexpr int64_t MaxBytesAhead = int64_t(8) << 20;
    static constexpr int64_t RefillBelow = MaxBytesAhead / 2;

    // Starts reading ahead the items of `items` that fit one chunk, in that order.
    ItemPrefetch(const ArchiveRef &archive, const std::vector<const ArchiveNode *> &items);
    // Stops the reading and drops what waits.
    ~ItemPrefetch();
    ItemPrefetch(const ItemPrefetch &) = delete;
    ItemPrefetch &operator=(const ItemPrefetch &) = delete;

    // The item decrypted without error, waiting for it to be read when it is on the way, and
    // dropping the items before it that were not taken. Nothing for an item that is not read
    // ahead or whose reading failed: the caller decrypts it itself and meets the error there.
    std::optional<Item> take(const ArchiveNode *node);
    // Hands back the content of an item taken, once written: its memory holds the next item
    // read ahead, which saves the system handing out and clearing fresh pages for each.
    void giveBack(QByteArray content);

private:
    void readAhead();
    void wakeReadingIfRoom();  // with the mutex held
    QByteArray takeSpare(int64_t size);

    const ArchiveRef m_archive;
    std::vector<const ArchiveNode *> m_items;  // the small ones, in job order
    std::mutex m_mutex;
    std::condition_variable m_room;     // the reading waits for room
    std::condition_variable m_arrived;  // take() waits for its item
    size_t m_next = 0;                         // the next item to be taken
    size_t m_read = 0;                         // items read so far
    std::deque<std::optional<Item>> m_ready;   // m_items[m_next .. m_read), nothing for a failure
    int64_t m_bytesAhead = 0;
    std::vector<QByteArray> m_spare;           // contents given back, to be filled again
    int64_t m_spareBytes = 0;                  // their capacity
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace arkelo
