#include "CipherOnCores.h"

#include "aes_impl.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace arkelo {
namespace {

// A part is long enough that handing it over costs little against ciphering it (64 KiB is
// about 10 us of AES-NI), short enough that a 1 MiB chunk keeps every core busy.
constexpr size_t PartBlocks = 4096;
constexpr int MaxThreads = 8;

struct Run {
    aes_detail::BlockFunction cipher;
    const TAESExpandedKey *schedule;
    const uint8_t *in;
    uint8_t *out;
    size_t blocks;
    size_t parts;
    size_t taken = 0;  // guarded by the pool's mutex, like `finished`
    size_t finished = 0;

    void cipherPart(size_t part) const
    {
        const size_t first = part * PartBlocks;
        const size_t count = std::min(PartBlocks, blocks - first);
        cipher(*schedule, in + first * 16, out + first * 16, count);
    }
};

// Helper threads that take parts of the runs in the queue; the caller of a run works on its
// parts too, so a run finishes even when every helper is busy with another.
class CipherPool {
public:
    explicit CipherPool(int helpers)
    {
        for (int i = 0; i < helpers; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    ~CipherPool()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }

    int threads() const { return static_cast<int>(m_threads.size()) + 1; }

    void run(Run &run)
    {
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(&run);
        }
        m_work.notify_all();
        for (;;) {
            std::unique_lock lock(m_mutex);
            if (run.taken == run.parts) {
                m_done.wait(lock, [&] { return run.finished == run.parts; });
                return;
            }
            const size_t part = take(run);
            lock.unlock();
            run.cipherPart(part);
            lock.lock();
            ++run.finished;
        }
    }

private:
    // Under the mutex. The run leaves the queue with its last part, so no helper touches it
    // after its caller has seen every part finished.
    size_t take(Run &run)
    {
        const size_t part = run.taken++;
        if (run.taken == run.parts)
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &run));
        return part;
    }

    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            Run &run = *m_queue.front();
            const size_t part = take(run);
            lock.unlock();
            run.cipherPart(part);
            lock.lock();
            if (++run.finished == run.parts)
                m_done.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::condition_variable m_done;
    std::deque<Run *> m_queue;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

CipherPool &pool()
{
    static CipherPool shared(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MaxThreads) - 1);
    return shared;
}

void cipherOnCores(bool encrypt, const TAESExpandedKey &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    const aes_detail::AesImplementation &path = aes_detail::ActiveAes();
    const aes_detail::BlockFunction cipher = encrypt ? path.encrypt : path.decrypt;
    if (path.outrunsDisks || blocks < 2 * PartBlocks || pool().threads() == 1) {
        cipher(schedule, in, out, blocks);
        return;
    }
    Run run{cipher, &schedule, in, out, blocks, (blocks + PartBlocks - 1) / PartBlocks};
    pool().run(run);
}

} // namespace

void EncryptBlocksOnCores(const TAESEncryptSchedule &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cipherOnCores(true, schedule, in, out, blocks);
}

void DecryptBlocksOnCores(const TAESDecryptSchedule &schedule, const uint8_t *in, uint8_t *out, size_t blocks)
{
    cipherOnCores(false, schedule, in, out, blocks);
}

int CipherThreads()
{
    return aes_detail::ActiveAes().outrunsDisks ? 1 : pool().threads();
}

} // namespace arkelo
