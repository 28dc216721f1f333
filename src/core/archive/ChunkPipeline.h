#pragma once

// Moves a sequence of chunks through two stages that overlap: a producer on a worker thread
// fills chunk buffers (read, checksum, cipher) while the caller's thread consumes the ones
// before (write, progress, cancel). Chunks reach the consumer in order. The buffers belong
// to the pipeline and are reused by every run, so a long batch touches fresh memory once.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace arkelo {

class ChunkPipeline {
public:
    // `slots` buffers of `chunkSize` bytes each (at least 2), 64-byte aligned.
    explicit ChunkPipeline(int64_t chunkSize, int slots = 3);
    ~ChunkPipeline();
    ChunkPipeline(const ChunkPipeline &) = delete;
    ChunkPipeline &operator=(const ChunkPipeline &) = delete;

    int64_t chunkSize() const { return m_chunkSize; }

    // Fills `buffer` with the next chunk and returns its length; 0 ends the sequence. Runs
    // on the worker thread (or the caller's, when not overlapping).
    using Produce = std::function<int64_t(uint8_t *buffer)>;
    // Takes one chunk; false stops the run early (cancel). Runs on the caller's thread.
    using Consume = std::function<bool(uint8_t *buffer, int64_t length)>;

    // Runs until the producer returns 0 or the consumer returns false. An exception from
    // either side stops both and is rethrown here after the worker has finished. With
    // `overlap` false everything runs on the caller's thread (cheaper for one chunk).
    void run(const Produce &produce, const Consume &consume, bool overlap = true);

    int slots() const { return static_cast<int>(m_buffers.size()); }

    // Fills `buffer` with chunk `index` and returns its length; 0 when there is no such
    // chunk (nor any after it). Runs on several worker threads at once.
    using ProduceAt = std::function<int64_t(int64_t index, uint8_t *buffer)>;
    // As run(), with `producers` worker threads (fewer than slots()) filling chunks 0, 1,
    // 2... at once; the consumer still takes them in order. For producers whose work per
    // chunk outweighs the consumer's, such as reading and deciphering for a check that
    // writes nothing. Chunk `index` is in buffer index % slots() until it is consumed.
    void runInOrder(const ProduceAt &produce, const Consume &consume, int producers);

private:
    struct FreeBuffer {
        void operator()(uint8_t *p) const;
    };

    int64_t m_chunkSize;
    std::vector<std::unique_ptr<uint8_t, FreeBuffer>> m_buffers;
};

} // namespace arkelo
