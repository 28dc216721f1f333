#include "core/archive/ChunkPipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace arkelo {
namespace {

// Chunks produced on several threads at once reach the consumer in their order, whichever
// producer finishes first; the end, an early stop and a failure each end the run cleanly.
TEST(ChunkPipeline, InOrderRunsGiveTheChunksInTheirOrder)
{
    ChunkPipeline pipeline(64, 3);
    const struct {
        const char *what;
        int64_t chunks;     // the producer's chunks before its end
        int64_t stopAfter;  // the consumer stops after this many; -1 never
        int64_t failAt;     // the producer throws at this index; -1 never
        int64_t consumed;   // chunks the consumer sees
    } cases[] = {
        {"all", 40, -1, -1, 40},
        {"none", 0, -1, -1, 0},
        {"stopped", 40, 7, -1, 7},
        {"failed", 40, -1, 9, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> produced{0};
        auto produce = [&](int64_t index, uint8_t *buffer) -> int64_t {
            if (index == c.failAt)
                throw std::runtime_error("read failed");
            if (index >= c.chunks)
                return 0;
            // Odd chunks take longer, so a later chunk is often ready first.
            if (index % 2)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            buffer[0] = static_cast<uint8_t>(index);
            ++produced;
            return 1 + index % 5;
        };
        std::vector<int64_t> seen;
        auto consume = [&](uint8_t *buffer, int64_t length) {
            const auto index = static_cast<int64_t>(seen.size());
            EXPECT_EQ(buffer[0], static_cast<uint8_t>(index));
            EXPECT_EQ(length, 1 + index % 5);
            seen.push_back(index);
            return c.stopAfter < 0 || static_cast<int64_t>(seen.size()) < c.stopAfter;
        };
        if (c.failAt >= 0) {
            EXPECT_THROW(pipeline.runInOrder(produce, consume, 2), std::runtime_error);
            EXPECT_LE(static_cast<int64_t>(seen.size()), c.consumed);
        } else {
            pipeline.runInOrder(produce, consume, 2);
            EXPECT_EQ(static_cast<int64_t>(seen.size()), c.consumed);
        }
        EXPECT_LE(produced.load(), c.consumed + pipeline.slots()) << "producers stay within the slots";
    }
}

} // namespace
} // namespace arkelo
