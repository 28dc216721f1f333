/*
 * Carries chunks from producer threads to a consumer on the calling thread through a ring of
 * reused buffers. Producers claim rising indices under a mutex, fill the buffer at index modulo
 * the slot count and mark it ready; the consumer waits for its next index, uses the buffer and
 * then advances, which frees the slot. Only the buffers outlive a run, so two runs at once on one
 * pipeline would overwrite each other's chunks.
 */
#include "ChunkPipeline.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <thread>

namespace arkelo {

void ChunkPipeline::FreeBuffer::operator()(uint8_t *p) const
{
    std::free(p);
}

ChunkPipeline::ChunkPipeline(int64_t chunkSize, int slots)
    : m_chunkSize(chunkSize)
{
    // std::aligned_alloc takes a size that is a multiple of the alignment, so a chunkSize of 100
    // gets 128 bytes.
    const auto bytes = static_cast<size_t>((chunkSize + 63) / 64 * 64);
    for (int i = 0; i < std::max(slots, 2); ++i) {
        auto *p = static_cast<uint8_t *>(std::aligned_alloc(64, bytes));
        if (!p)
            throw std::bad_alloc();
        m_buffers.emplace_back(p);
    }
}

ChunkPipeline::~ChunkPipeline() = default;

void ChunkPipeline::run(const Produce &produce, const Consume &consume, bool overlap)
{
    if (!overlap) {
        uint8_t *buffer = m_buffers.front().get();
        for (;;) {
            const int64_t length = produce(buffer);
            if (length == 0 || !consume(buffer, length))
                return;
        }
    }

    // One producer takes the chunks in their order, so it needs no index.
    runInOrder([&](int64_t, uint8_t *buffer) { return produce(buffer); }, consume, 1);
}

void ChunkPipeline::runInOrder(const ProduceAt &produce, const Consume &consume, int producers)
{
    const auto slots = static_cast<int64_t>(m_buffers.size());
    // The constructor makes at least two buffers, so the upper bound is at least 1, as std::clamp
    // needs.
    producers = std::clamp(producers, 1, static_cast<int>(slots) - 1);
    std::vector<int64_t> lengths(static_cast<size_t>(slots));
    std::vector<char> ready(static_cast<size_t>(slots), 0);
    std::mutex mutex;
    std::condition_variable changed;
    int64_t claimed = 0;   // the next index a producer takes
    int64_t consumed = 0;  // the next index the consumer takes
    int64_t end = std::numeric_limits<int64_t>::max();  // the first index with no chunk
    bool stop = false;
    std::exception_ptr producerError;

    auto work = [&] {
        for (;;) {
            int64_t index;
            {
                std::unique_lock lock(mutex);
                // A slot is free once its previous chunk was consumed: with 3 slots and consumed
                // at 4, indices 4 to 6 may be claimed, while 7 would reuse the buffer of 4 and has
                // to wait.
                changed.wait(lock, [&] { return stop || claimed >= end || claimed - consumed < slots; });
                if (stop || claimed >= end)
                    return;
                index = claimed++;
            }
            int64_t length = 0;
            try {
                length = produce(index, m_buffers[static_cast<size_t>(index % slots)].get());
            } catch (...) {
                // An exception leaving a thread function would end the program, so the first one
                // is kept for the caller's thread.
                std::lock_guard lock(mutex);
                if (!producerError)
                    producerError = std::current_exception();
                stop = true;
                changed.notify_all();
                return;
            }
            {
                std::lock_guard lock(mutex);
                // Several producers can run past the end in any order: if index 6 reports 0 before
                // index 5 does, end goes from 6 to 5.
                if (length == 0)
                    end = std::min(end, index);
                lengths[static_cast<size_t>(index % slots)] = length;
                ready[static_cast<size_t>(index % slots)] = 1;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < producers; ++i)
        workers.emplace_back(work);

    auto finish = [&] {
        {
            // Setting stop under the lock keeps a producer from missing the wake-up between its
            // test and its sleep. The joins must come before the locals that the workers use go
            // away.
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        for (std::thread &worker : workers)
            worker.join();
    };

    try {
        for (;;) {
            const auto slot = static_cast<size_t>(consumed % slots);
            {
                std::unique_lock lock(mutex);
                // What was produced before a failure is still taken, as it came.
                changed.wait(lock, [&] { return ready[slot] || producerError || consumed >= end; });
                if (!ready[slot])
                    break;
            }
            const int64_t length = lengths[slot];
            if (length == 0 || !consume(m_buffers[slot].get(), length))
                break;
            {
                std::lock_guard lock(mutex);
                ready[slot] = 0;
                ++consumed;
            }
            changed.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    // The workers are joined, so no lock is needed here. A producer's failure is reported even
    // when the consumer ended the run by returning false.
    if (producerError)
        std::rethrow_exception(producerError);
}

} // namespace arkelo
