#pragma once

// Streams that misbehave on purpose, for testing how callers report shortfalls.

#include "core/file/Stream.h"

#include <algorithm>
#include <limits>

namespace arkelo::test {

// A memory stream whose reads deliver at most `readLimit` bytes in all and whose writes
// accept at most `writeLimit` bytes in all; size() still reports the whole contents.
class LimitedStream final : public Stream {
public:
    explicit LimitedStream(std::vector<uint8_t> bytes, int64_t readLimit = std::numeric_limits<int64_t>::max(),
                           int64_t writeLimit = std::numeric_limits<int64_t>::max())
        : m_inner(std::move(bytes)), m_readLeft(readLimit), m_writeLeft(writeLimit)
    {
    }

    int64_t read(void *buffer, int64_t count) override
    {
        const int64_t got = m_inner.read(buffer, std::min(count, m_readLeft));
        m_readLeft -= got;
        return got;
    }
    int64_t write(const void *buffer, int64_t count) override
    {
        const int64_t put = m_inner.write(buffer, std::min(count, m_writeLeft));
        m_writeLeft -= put;
        return put;
    }
    int64_t position() const override { return m_inner.position(); }
    void setPosition(int64_t position) override { m_inner.setPosition(position); }
    int64_t size() const override { return m_inner.size(); }
    void setSize(int64_t size) override { m_inner.setSize(size); }

    const std::vector<uint8_t> &bytes() const { return m_inner.bytes(); }

private:
    MemoryStream m_inner;
    int64_t m_readLeft;
    int64_t m_writeLeft;
};

} // namespace arkelo::test
