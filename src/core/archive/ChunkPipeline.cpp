#include "ChunkPipeline.h"

#include <condition_variable>
#include <cstdlib>
#include <exception>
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

    const size_t slots = m_buffers.size();
    std::vector<int64_t> lengths(slots);
    std::mutex mutex;
    std::condition_variable changed;
    size_t produced = 0;
    size_t consumed = 0;
    bool stop = false;
    bool producerDone = false;
    std::exception_ptr producerError;

    std::thread worker([&] {
        try {
            for (;;) {
                size_t slot;
                {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return stop || produced - consumed < slots; });
                    if (stop)
                        break;
                    slot = produced % slots;
                }
                const int64_t length = produce(m_buffers[slot].get());
                {
                    std::lock_guard lock(mutex);
                    lengths[slot] = length;
                    ++produced;
                }
                changed.notify_all();
                if (length == 0)
                    break;
            }
        } catch (...) {
            std::lock_guard lock(mutex);
            producerError = std::current_exception();
        }
        {
            std::lock_guard lock(mutex);
            producerDone = true;
        }
        changed.notify_all();
    });

    auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        worker.join();
    };

    try {
        for (;;) {
            size_t slot;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return produced > consumed || producerDone; });
                if (produced == consumed)
                    break;  // the producer ended without a last chunk: it failed
                slot = consumed % slots;
            }
            const int64_t length = lengths[slot];
            if (length == 0 || !consume(m_buffers[slot].get(), length))
                break;
            {
                std::lock_guard lock(mutex);
                ++consumed;
            }
            changed.notify_all();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (producerError)
        std::rethrow_exception(producerError);
}

} // namespace arkelo
