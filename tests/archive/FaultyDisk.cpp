/*
 * Sits in front of file calls, saves what is needed to undo them, and later plays that back as a
 * power loss. before() answers 0 to let a call through or an errno value to fail it, and
 * remember() has to run while the file still holds its old bytes. A sync drops the file's saved
 * records, so m_unsynced holds only what losePower() may take back.
 */
#include "FaultyDisk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace arkelo::test {

namespace {

int64_t sizeOf(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_size : 0;
}

// Returns fewer bytes than asked when the file ends inside the range, and none for a negative
// count or a failed read.
std::vector<uint8_t> readRange(int fd, int64_t offset, int64_t count)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(count, 0)));
    const ssize_t got = count > 0 ? ::pread(fd, bytes.data(), bytes.size(), offset) : 0;
    bytes.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
    return bytes;
}

void writeRange(int fd, int64_t offset, const uint8_t *bytes, int64_t count)
{
    if (count > 0 && ::pwrite(fd, bytes, static_cast<size_t>(count), offset) != count)
        throw std::runtime_error("FaultyDisk: cannot undo a write");
}

} // namespace

FaultyDisk::FaultyDisk()
{
    SetFileCallHook(this);
}

FaultyDisk::~FaultyDisk()
{
    SetFileCallHook(nullptr);
}

void FaultyDisk::arm(Fault fault, int atCall, int error)
{
    m_fault = fault;
    m_armedAt = atCall;
    m_error = error;
}

int FaultyDisk::before(const FileCallInfo &call)
{
    // Counted from zero since construction, not since arm(), so arming at 0 hits the very first
    // call.
    const int index = m_calls++;
    if (m_stopped)
        return EIO;
    if (index == m_armedAt && m_fault == Fault::Fail)
        return m_error;
    if (index == m_armedAt && m_fault == Fault::Stop) {
        m_stopped = true;
        return EIO;
    }
    // Only calls that go ahead are remembered, since a failed one leaves nothing to undo.
    remember(call);
    return 0;
}

void FaultyDisk::remember(const FileCallInfo &call)
{
    switch (call.call) {
    case FileCall::Write:
        m_unsynced[call.path].push_back({call.offset, readRange(call.fd, call.offset, call.count), sizeOf(call.fd), call.count});
        break;
    case FileCall::Resize: {
        const int64_t oldSize = sizeOf(call.fd);
        // The offset is the new size, so the saved bytes are the tail about to be cut off. When
        // the file grows the count is negative and nothing is saved; the old size alone undoes it.
        m_unsynced[call.path].push_back({call.offset, readRange(call.fd, call.offset, oldSize - call.offset), oldSize, -1});
        break;
    }
    case FileCall::Sync:
        m_unsynced.erase(call.path);
        break;
    case FileCall::Rename: {
        // Unsynced writes follow the file to its new name, while those of the file it replaces are
        // forgotten.
        auto moved = m_unsynced.extract(call.path);
        m_unsynced.erase(*call.target);
        if (!moved.empty()) {
            moved.key() = *call.target;
            m_unsynced.insert(std::move(moved));
        }
        break;
    }
    case FileCall::Create:
    case FileCall::Remove:
        m_unsynced.erase(call.path);
        break;
    case FileCall::SyncFileSystem:
        m_unsynced.clear();
        break;
    // Creating, renaming and removing are not undone by losePower(), so a directory sync has no
    // records to drop.
    case FileCall::SyncDirectory:
        break;
    }
}

void FaultyDisk::losePower(uint32_t seed)
{
    std::mt19937 random(seed);
    for (auto &[path, undos] : m_unsynced) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The upper bound is included, so a seed above 2 may also keep all the writes.
        const size_t kept = seed <= 2 ? 0 : std::uniform_int_distribution<size_t>(0, undos.size())(random);
        // Newest first: each record holds the bytes from just before its own write, so overlapping
        // writes only unwind correctly in reverse.
        for (size_t i = undos.size(); i-- > kept;) {
            const Undo &undo = undos[i];
            // The torn write is the last one reached, when the later ones are already undone. A
            // resize has a count of -1 and is never torn.
            const bool torn = i == kept && undo.count > 0 && seed != 1;
            if (!torn) {
                writeRange(fd, undo.offset, undo.oldBytes.data(), static_cast<int64_t>(undo.oldBytes.size()));
                if (sizeOf(fd) != undo.oldSize && ::ftruncate(fd, undo.oldSize) != 0)
                    throw std::runtime_error("FaultyDisk: cannot undo a size");
                continue;
            }
            // A torn write: some sectors made it, the others hold what they held, or zeros
            // where the write had made the file longer.
            for (int64_t sector = 0; sector < undo.count; sector += 512) {
                const bool made = seed == 2 ? (sector / 512) % 2 == 0 : (random() & 1) != 0;
                if (made)
                    continue;
                const int64_t length = std::min<int64_t>(512, undo.count - sector);
                std::vector<uint8_t> old(static_cast<size_t>(length), 0);
                // With 600 old bytes, the sector at 512 gets 88 of them back and 424 zeros.
                const int64_t known = std::clamp<int64_t>(static_cast<int64_t>(undo.oldBytes.size()) - sector, 0, length);
                std::copy_n(undo.oldBytes.begin() + sector, known, old.begin());
                writeRange(fd, undo.offset + sector, old.data(), length);
            }
        }
        ::close(fd);
    }
    m_unsynced.clear();
}

} // namespace arkelo::test
